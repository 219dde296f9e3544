/*
 * Ties four component classes to string names in the engine; scenes use these strings, so changing
 * one means changing the scenes too.
 */
#include "flow/flow_types.h"

#include "flow/count_down_timer.h"
#include "flow/ingamelevel.h"
#include "flow/pause_keys.h"
#include "flow/training_ground.h"
#include "platform/engine.h"

namespace aisle {

void registerFlowTypes(Engine& engine) {
    engine.registerType<Ingamelevel>("Ingamelevel");
    engine.registerType<CountDownTimer>("CountDownTimer");
    engine.registerType<PauseKeys>("PauseKeys");
    engine.registerType<TrainingGround>("TrainingGround");
}

}  // namespace aisle
