/*
 * Walks the level roster, registering one `TakeOrder` name per level and one `CheckOrder` name per
 * order, so a new roster entry needs no change here; the components without a level follow under
 * fixed names.
 */
#include "serving/serving_types.h"

#include "platform/engine.h"
#include "serving/check_order.h"
#include "serving/dragging.h"
#include "serving/level_roster.h"
#include "serving/score_pop.h"
#include "serving/take_order.h"

namespace aisle {

void registerServingTypes(Engine& engine) {
    for (const serving::LevelEntry& level : serving::levelRoster()) {
        engine.registerType<TakeOrder>(level.controllerName);
        for (const serving::OrderEntry& order : level.orders)
            engine.registerType<CheckOrder>(order.checkName);
    }
    engine.registerType<Dragging>("Dragging");
    engine.registerType<Level1>("Level1");
    engine.registerType<ScorePop>("ScorePop");
}

}  // namespace aisle
