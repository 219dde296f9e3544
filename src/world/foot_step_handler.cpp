/*
 * Publishes the clamped material number, so a negative index reads as 0.
 */
#include "world/foot_step_handler.h"

namespace aisle {

void FootStepHandler::bind(Ops<FootStepHandler>& ops) {
    ops.field("material_ID", &FootStepHandler::material_ID);
}

}  // namespace aisle
