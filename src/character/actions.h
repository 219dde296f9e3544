#pragma once
// The player's actions as a character is configured with them: whether each is available, the
// button that triggers it, and its stamina and movement numbers. Data only; the player
// controller polls the button of each available action.
#include <cstdint>
#include <optional>
#include <string_view>

namespace aisle {

enum class InputName : std::int32_t {
    A = 0,
    B = 1,
    X = 2,
    Y = 3,
    RB = 4,
    LB = 5,
    RT = 6,
    LT = 7,
    LeftStickClick = 8,
    RightStickClick = 9,
    Start = 10,
    Back = 11,
};
inline constexpr int kInputNameCount = 12;

// The button's name as the input polls it ("A", "RB", "LeftStickClick" ...).
std::string_view inputNameText(InputName name);
std::optional<InputName> inputNameFrom(std::string_view text);

struct Actions {
    bool use = true;
    bool options = false;

  protected:
    Actions() = default;
    ~Actions() = default;
};

struct Interact : Actions {
    InputName input = InputName::A;
};
struct Attack : Actions {
    InputName input = InputName::RB;
};
struct Defense : Actions {
    InputName input = InputName::LB;
};
struct LockOn : Actions {
    InputName input = InputName::RightStickClick;
};
struct Roll : Actions {
    InputName input = InputName::B;
    float staminaCost = 25;
    float recoveryDelay = 2;
};
struct Crouch : Actions {
    InputName input = InputName::Y;
    bool pressToCrouch = true;
};
struct Sprint : Actions {
    InputName input = InputName::LeftStickClick;
    float staminaCost = 0.5f;
    float recoveryDelay = 0.25f;
};
struct Jump : Actions {
    InputName input = InputName::X;
    bool jumpAirControl = true;
    float jumpForward = 4;
    float jumpForce = 4;
    float staminaCost = 30;
    float recoveryDelay = 1;
};

struct ActionsController {
    ::aisle::Interact Interact;
    ::aisle::Attack Attack;
    ::aisle::Defense Defense;
    ::aisle::LockOn LockOn;
    ::aisle::Jump Jump;
    ::aisle::Roll Roll;
    ::aisle::Crouch Crouch;
    ::aisle::Sprint Sprint;
};

}  // namespace aisle
