#pragma once
// What is needed to make a new character of either kind: its animations, its camera's states
// and its on-screen display.
#include <cstdint>
#include <memory>

#include "character/camera_state_data.h"
#include "platform/anim/animation_graph.h"
#include "platform/handle.h"

namespace aisle {

enum class TemplateType : std::int32_t { ThirdPerson = 0, TopDown = 1 };

struct CharacterTemplate {
    TemplateType templateType = TemplateType::ThirdPerson;
    GraphPtr animatorController;
    CameraListPtr cameraListData;
    ObjectRef hud;  // the display's object template
};

}  // namespace aisle
