#include "monetization/register_types.h"

#include "monetization/advertising_service.h"
#include "monetization/events_calling.h"
#include "platform/engine.h"

namespace aisle::monetization {

void registerTypes(Engine& engine) {
    engine.registerType<EventsCalling>("EventsCalling");
    engine.registerType<AdvertisingService>("AdvertisingService");
}

}  // namespace aisle::monetization
