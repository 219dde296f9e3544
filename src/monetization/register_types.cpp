/*
 * Gives the engine five monetization component types, each under a string that matches its class
 * name; scenes refer to those strings, so they must survive a class rename.
 */
#include "monetization/register_types.h"

#include "monetization/ad_hooks.h"
#include "monetization/advertising_service.h"
#include "monetization/events_calling.h"
#include "platform/engine.h"

namespace aisle::monetization {

void registerTypes(Engine& engine) {
    engine.registerType<EventsCalling>("EventsCalling");
    engine.registerType<AdvertisingService>("AdvertisingService");
    engine.registerType<RewardedAdAdapter>("RewardedAdAdapter");
    engine.registerType<PrivacyPolicyBtn>("PrivacyPolicyBtn");
    engine.registerType<LoadInter>("LoadInter");
}

}  // namespace aisle::monetization
