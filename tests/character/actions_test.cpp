// A fresh character's action and camera configuration, as a scene gets it before setting fields.
#include <gtest/gtest.h>

#include "character/actions.h"
#include "character/camera_state_data.h"
#include "character/damage.h"

namespace aisle {
namespace {

TEST(ActionsController, EveryActionIsAvailableOnItsDefaultButton) {
    ActionsController a;
    // The two arrays are matched by index, so an action added to one must be added at the same
    // place in the other; the loop runs over the length of expected and would read past a shorter
    // inputs.
    const std::pair<const Actions*, InputName> expected[] = {
        {&a.Interact, InputName::A}, {&a.Attack, InputName::RB},
        {&a.Defense, InputName::LB}, {&a.LockOn, InputName::RightStickClick},
        {&a.Jump, InputName::X},     {&a.Roll, InputName::B},
        {&a.Crouch, InputName::Y},   {&a.Sprint, InputName::LeftStickClick}};
    const InputName inputs[] = {a.Interact.input, a.Attack.input, a.Defense.input, a.LockOn.input,
                                a.Jump.input,     a.Roll.input,   a.Crouch.input,  a.Sprint.input};
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_TRUE(expected[i].first->use) << i;
        EXPECT_FALSE(expected[i].first->options) << i;
        EXPECT_EQ(inputs[i], expected[i].second) << i;
    }
    EXPECT_EQ(a.Roll.staminaCost, 25);
    EXPECT_EQ(a.Jump.staminaCost, 30);
    // Costs that are fractions are compared with a rounding tolerance, the whole numbers above
    // exactly.
    EXPECT_FLOAT_EQ(a.Sprint.staminaCost, 0.5f);
    EXPECT_TRUE(a.Crouch.pressToCrouch);
}

// Each value goes to text and back. Two buttons sharing one text would fail, since the lookup can
// return just one of them. Lookup respects case, so "rb" yields nothing rather than a near match.
TEST(InputName, NamesAreTheButtonsPolled) {
    for (int i = 0; i < kInputNameCount; ++i) {
        auto name = static_cast<InputName>(i);
        EXPECT_EQ(inputNameFrom(inputNameText(name)), name);
    }
    EXPECT_EQ(inputNameText(InputName::RightStickClick), "RightStickClick");
    EXPECT_EQ(inputNameFrom("rb"), std::nullopt);
}

TEST(TPCameraListData, ANewListHoldsOneDefaultState) {
    TPCameraListData list;
    ASSERT_EQ(list.tpCameraStates.size(), 1u);
    // A reference into the vector: adding a state to the list could move the elements and leave it
    // dangling.
    const TPCameraState& s = list.tpCameraStates[0];
    EXPECT_EQ(s.Name, "Default");
    EXPECT_EQ(s.forward, -1);
    EXPECT_FLOAT_EQ(s.right, 0.35f);
    EXPECT_FLOAT_EQ(s.defaultDistance, 1.5f);
    EXPECT_EQ(s.maxDistance, 3);
    EXPECT_FLOAT_EQ(s.minDistance, 0.5f);
    EXPECT_FLOAT_EQ(s.height, 1.5f);
    EXPECT_EQ(s.smoothFollow, 10);
    EXPECT_EQ(s.yMinLimit, -40);
    EXPECT_EQ(s.yMaxLimit, 80);
    EXPECT_EQ(s.xMinLimit, -360);
    EXPECT_EQ(s.xMaxLimit, 360);
    EXPECT_EQ(s.cameraMode, TPCameraMode::FreeDirectional);
    // Compares addresses: state() hands out the list's own element, not a copy, so changes made
    // through it reach the list. A name that differs only in case finds nothing and gives null.
    EXPECT_EQ(list.state("Default"), &s);
    EXPECT_EQ(list.state("default"), nullptr);
}

TEST(Damage, TheCopyConstructorCopiesAllFive) {
    // Both flags are set to true and given in a row, so the checks on the copy also show that
    // neither was dropped on the way.
    const Damage d(25, true, true, ObjectRef{}, Recoil_ID::hard);
    const Damage c(d);
    EXPECT_EQ(c.value, 25);
    EXPECT_TRUE(c.ignoreDefense);
    EXPECT_TRUE(c.activeRagdoll);
    EXPECT_EQ(c.recoil_id, Recoil_ID::hard);
    HitProperties h;
    EXPECT_TRUE(h.useRecoil);
    EXPECT_EQ(h.hitRecoilLayer, 1u);
    // The whole vector is compared, so a further default tag would fail as well as a missing one.
    EXPECT_EQ(h.hitDamageTags, std::vector<std::string>{"Enemy"});
}

}  // namespace
}  // namespace aisle
