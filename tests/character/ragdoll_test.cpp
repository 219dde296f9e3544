// The ragdoll: a figure goes limp on "ActivateRagdoll", falls without sinking into the floor,
// settles and gets up by the clip that matches how it lies; figures missing bones still fall;
// a figure at 0 health stays down; nothing flies off or through a wall.
#include "character/ragdoll.h"

#include <gtest/gtest.h>

#include <cmath>

#include "character/ragdoll_fixture.h"
#include "character/ragdoll_standalone.h"
#include "platform/physics/joint.h"

namespace aisle::test {
namespace {

struct Lying {
    const char* name;
    float pitch;  // the figure tipped about its right-hand axis before it goes limp
    bool faceUp;
    const char* clip;
};

class RagdollLanding : public FallYard, public ::testing::WithParamInterface<Lying> {};

TEST_P(RagdollLanding, FallsStaysAboveTheFloorSettlesAndGetsUpByTheMatchingClip) {
    const Lying& c = GetParam();
    Figure f = figure("Dummy", {1, 0, 2});
    run(0.1);
    ASSERT_EQ(f.ragdoll->partCount(), 11);
    EXPECT_EQ(f.ragdoll->part(HumanBone::Spine)->inWorld(), false);  // animated: parts are out

    // Tipped most of the way over, a little above the floor, then let go.
    f.root->setPosition({1, 0.4f, 2});
    f.root->setRotation(Quat::axisAngle({1, 0, 0}, c.pitch));
    f.root->sendMessage("ActivateRagdoll");
    EXPECT_EQ(f.ragdoll->state(), Ragdoll::State::Ragdolled);
    EXPECT_EQ(f.character->calls, std::vector<std::string>{"EnableRagdoll"});
    ASSERT_EQ(lines("ragdoll").size(), 1u);
    EXPECT_NE(lines("ragdoll")[0].find("\"on\":true"), std::string::npos) << lines("ragdoll")[0];
    EXPECT_NE(lines("ragdoll")[0].find("\"path\":\"Dummy\""), std::string::npos);

    float lowest = 1e9f;
    const Vec3 hipsAtStart = f.root->find("Hips")->position();
    float lying = 0;
    const bool settled = runUntil(10, [&] {
        if (f.ragdoll->state() != Ragdoll::State::Ragdolled) return true;
        lying = lowestPart(f);
        lowest = std::min(lowest, lying);
        return false;
    });
    ASSERT_TRUE(settled) << "never got up";
    // Landing, a part may dip a few centimetres into the floor for a step or two; lying, none.
    EXPECT_GT(lowest, -0.06f) << "a part sank into the floor";
    EXPECT_GT(lying, -0.01f);
    EXPECT_EQ(f.ragdoll->state(), Ragdoll::State::GettingUp);
    EXPECT_EQ(f.ragdoll->faceUp(), c.faceUp);
    // Stood up where it lay, upright.
    const Vec3 hipsLying = f.root->find("Hips")->position();
    EXPECT_LT(
        (Vec3{hipsLying.x, 0, hipsLying.z} - Vec3{f.root->position().x, 0, f.root->position().z})
            .length(),
        0.05f);
    EXPECT_NEAR(f.root->position().y, 0, 0.08f);
    EXPECT_NEAR(f.root->up().y, 1, 1e-4f);
    EXPECT_LT((hipsLying - hipsAtStart).length(), 1.5f) << "it slid off";

    std::vector<std::string> states;
    ASSERT_TRUE(runUntil(6, [&] {
        std::string s(f.root->get<AnimationController>()->currentStateName());
        if (states.empty() || states.back() != s) states.push_back(s);
        return f.ragdoll->state() == Ragdoll::State::Animated;
    }));
    EXPECT_NE(std::find(states.begin(), states.end(), c.clip), states.end());
    EXPECT_EQ(states.back(), "Move");
    EXPECT_EQ(f.character->calls,
              (std::vector<std::string>{"EnableRagdoll", "RagdollGettingUp", "ResetRagdoll"}));
    EXPECT_FALSE(f.character->isRagdolled);
    ASSERT_EQ(lines("ragdoll").size(), 2u);
    EXPECT_NE(lines("ragdoll")[1].find("\"on\":false"), std::string::npos);
    // Its own body stands again: dynamic, with its capsule, and the parts are out of the world.
    EXPECT_FALSE(f.body->isKinematic);
    EXPECT_TRUE(f.root->get<CapsuleCollider>()->enabled());
    EXPECT_FALSE(f.ragdoll->part(HumanBone::Hips)->inWorld());
    // And stands on its feet where it got up.
    run(0.5);
    EXPECT_NEAR(f.root->position().y, 0, 0.08f);
    EXPECT_NEAR(f.root->get<Skeleton>()->bone(HumanBone::Head)->position().y, 1.53f, 0.08f);
}

INSTANTIATE_TEST_SUITE_P(Ragdoll, RagdollLanding,
                         ::testing::Values(Lying{"OnItsBack", -1.3f, true, "GetUpBack"},
                                           Lying{"OnItsFront", 1.3f, false, "GetUpFront"}),
                         [](const auto& p) { return std::string(p.param.name); });

// Limbs stay within their joints' limits all the way down (knees and elbows bend one way).
TEST_F(FallYard, HingesStayWithinTheirLimitsThroughAFall) {
    Figure f = figure("Dummy", {0, 1.2f, 0});
    run(0.05);
    f.root->get<Rigidbody>()->setVelocity({0, 0, 3});
    run(0.05);
    f.root->sendMessage("ActivateRagdoll");
    float backwards = 0, over = 0;
    for (int i = 0; i < 240; ++i) {
        run(kStep);
        for (HumanBone b : {HumanBone::LeftLowerArm, HumanBone::RightLowerArm,
                            HumanBone::LeftLowerLeg, HumanBone::RightLowerLeg}) {
            const Joint* j = f.ragdoll->part(b)->object().get<Joint>();
            ASSERT_TRUE(j);
            if (auto a = j->angle()) {
                backwards = std::max(backwards, j->lowerAngle - *a);
                over = std::max(over, *a - j->upperAngle);
            }
        }
    }
    EXPECT_LT(backwards, 0.2f) << "a knee or elbow bent the wrong way";
    // The limits are soft: a hard landing may push a little past them for a moment.
    EXPECT_LT(over, 0.5f);
}

// A thin deck (5 cm) high up: a limp body dropped two metres onto it stays on it.
TEST_F(FallYard, AFallFromAHeightStaysOnAThinDeck) {
    SceneObject& deck = e.createObject("Deck");
    deck.setPosition({0, 3, 0});
    deck.add<BoxCollider>(Vec3{6, 0.05f, 6});
    Figure f = figure("Dummy", {0, 5, 0});
    run(0.05);
    f.root->setPosition({0, 5.2f, 0});
    f.root->setRotation(Quat::axisAngle({0, 0, 1}, 1.4f));  // on its side, the whole length flat
    f.root->sendMessage("ActivateRagdoll");
    float lowest = 1e9f;
    ASSERT_TRUE(runUntil(10, [&] {
        if (f.ragdoll->state() != Ragdoll::State::Ragdolled) return true;
        lowest = std::min(lowest, lowestPart(f));
        return false;
    }));
    EXPECT_GT(lowest, 3.025f - 0.06f) << "a part went through the deck";
    EXPECT_NEAR(f.root->position().y, 3.025f, 0.02f) << "it got up off the deck";
}

struct Missing {
    const char* name;
    BoneSet without;
    int parts;
};

class RagdollMissingBones : public FallYard, public ::testing::WithParamInterface<Missing> {};

TEST_P(RagdollMissingBones, StillFallsAndGetsUp) {
    const Missing& c = GetParam();
    Figure f = figure("Dummy", {0, 0, 0}, c.without);
    run(0.1);
    EXPECT_EQ(f.ragdoll->partCount(), c.parts);
    f.root->setPosition({0, 0.3f, 0});
    f.root->setRotation(Quat::axisAngle({1, 0, 0}, -1.3f));
    f.root->sendMessage("ActivateRagdoll");
    float lowest = 1e9f;
    float lying = 0;
    ASSERT_TRUE(runUntil(10, [&] {
        if (f.ragdoll->state() == Ragdoll::State::GettingUp) return true;
        lying = lowestPart(f);
        lowest = std::min(lowest, lying);
        return false;
    }));
    EXPECT_GT(lowest, -0.06f);
    EXPECT_GT(lying, -0.01f);
    ASSERT_TRUE(runUntil(6, [&] { return f.ragdoll->state() == Ragdoll::State::Animated; }));
}

INSTANTIATE_TEST_SUITE_P(
    Ragdoll, RagdollMissingBones,
    ::testing::Values(Missing{"NoLeftArm", {HumanBone::LeftUpperArm}, 9},
                      Missing{"NoHead", {HumanBone::Head}, 10},
                      Missing{"NoHandsOrFeet",  // the forearms and shins sized from rest offsets
                              {HumanBone::LeftHand, HumanBone::RightHand, HumanBone::LeftFoot,
                               HumanBone::RightFoot},
                              11},
                      Missing{"OnlyHipsAndLegs", {HumanBone::Spine}, 5}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(FallYard, AFigureWithoutASkeletonLosesItsRagdollAndSaysSo) {
    SceneObject& o = e.createObject("Crate");
    o.add<Ragdoll>();
    run(0.05);
    EXPECT_EQ(o.get<Ragdoll>(), nullptr);
    EXPECT_NE(trace.str().find("Ragdoll: Crate has no skeleton"), std::string::npos);
}

TEST_F(FallYard, AFigureAtNoHealthStaysDownUntilItsHealthComesBack) {
    Figure f = figure("Dummy", {0, 0, 0});
    run(0.1);
    f.character->health = 0;
    f.root->sendMessage("ActivateRagdoll");
    run(9);
    EXPECT_EQ(f.ragdoll->state(), Ragdoll::State::Ragdolled);
    EXPECT_TRUE(f.character->isRagdolled);
    // Lying there it costs nothing: every part has fallen asleep.
    for (std::size_t i = 0; i < kHumanBoneCount; ++i)
        if (const Rigidbody* p = f.ragdoll->part(boneAt(i))) {
            EXPECT_TRUE(p->isSleeping()) << boneName(boneAt(i));
        }
    f.character->health = 50;
    ASSERT_TRUE(runUntil(3, [&] { return f.ragdoll->state() != Ragdoll::State::Ragdolled; }));
}

TEST_F(FallYard, TheBodysVelocityCarriesOverAndNothingFliesThroughAWall) {
    SceneObject& wall = e.createObject("Wall");
    wall.setPosition({3, 1, 0});
    wall.add<BoxCollider>(Vec3{0.1f, 2, 4});
    Figure walker = figure("Walker", {0, 0, -1.2f});
    Figure thrown = figure("Thrown", {0, 0, 1.2f});
    run(0.1);
    walker.body->setVelocity({3, 0, 0});
    thrown.body->setVelocity({400, 0, 0});  // a blow far harder than any in the game
    walker.root->sendMessage("ActivateRagdoll");
    thrown.root->sendMessage("ActivateRagdoll");
    const float hipsX = walker.root->find("Hips")->position().x;
    run(0.2);
    EXPECT_GT(walker.root->find("Hips")->position().x - hipsX, 0.3f) << "it stopped dead";
    float fastest = 0;
    for (int i = 0; i < 120; ++i) {
        run(kStep);
        for (std::size_t b = 0; b < kHumanBoneCount; ++b)
            if (Rigidbody* p = thrown.ragdoll->part(boneAt(b))) {
                fastest = std::max(fastest, p->velocity().length());
                EXPECT_LT(p->object().position().x, 3) << boneName(boneAt(b)) << " went through";
            }
    }
    EXPECT_LE(fastest, thrown.ragdoll->maxSpeed + 0.5f);
}

TEST_F(FallYard, AnotherActivationWhileLyingChangesNothing) {
    Figure f = figure("Dummy", {0, 0, 0});
    run(0.1);
    f.root->sendMessage("ActivateRagdoll");
    run(0.3);
    const Vec3 hips = f.root->find("Hips")->position();
    f.root->sendMessage("ActivateRagdoll");
    EXPECT_EQ(lines("ragdoll").size(), 1u);
    EXPECT_EQ(f.character->calls.size(), 1u);
    EXPECT_EQ(f.root->find("Hips")->position(), hips);
}

struct Impact {
    const char* name;
    std::vector<std::pair<double, float>> hits;  // seconds after the first, impact speed
    std::uint32_t thuds;
};

class RagdollImpacts : public FallYard, public ::testing::WithParamInterface<Impact> {};

TEST_P(RagdollImpacts, AThudAboveForceOneAndNotTwiceAtOnce) {
    const Impact& c = GetParam();
    Figure f = figure("Dummy", {0, 0, 0});
    SceneObject& hand = *f.root->get<Skeleton>()->bone(HumanBone::RightHand);
    run(0.1);
    double at = 0;
    for (const auto& [when, speed] : c.hits) {
        run(when - at);
        at = when;
        Collision touch;
        touch.relativeVelocity = {0, -speed, 0};
        f.root->sendMessage("OnRagdollCollisionEnter", RagdollCollision(hand.ref(), touch));
    }
    EXPECT_EQ(audio.playCount(sounds::RagdollImpact), c.thuds);
}

INSTANTIATE_TEST_SUITE_P(
    Ragdoll, RagdollImpacts,
    ::testing::Values(Impact{"Soft", {{0, 0.6f}}, 0}, Impact{"ExactlyOne", {{0, 1.f}}, 0},
                      Impact{"JustAboveOne", {{0, 1.05f}}, 1}, Impact{"Hard", {{0, 7.f}}, 1},
                      // A landing: several parts within a moment are one thud.
                      Impact{"ALanding", {{0, 3.f}, {0, 2.5f}, {0.05, 4.f}}, 1},
                      Impact{"TwoFalls", {{0, 3.f}, {0.5, 3.f}}, 2},
                      Impact{"ASoftOneDoesNotMuteTheNext", {{0, 0.5f}, {0.02, 2.f}}, 1}),
    [](const auto& p) { return std::string(p.param.name); });

// The thuds come from a real fall too, through the body parts' contact messages.
TEST_F(FallYard, AFallThudsThroughTheBodyPartsContactMessages) {
    Figure f = figure("Dummy", {0, 0, 0});
    for (std::size_t i = 0; i < kHumanBoneCount; ++i)
        if (SceneObject* b = f.root->get<Skeleton>()->bone(boneAt(i))) b->add<CollisionMessage>();
    run(0.1);
    f.root->setPosition({0, 0.8f, 0});
    f.root->sendMessage("ActivateRagdoll");
    run(2);
    EXPECT_GE(audio.playCount(sounds::RagdollImpact), 1u);
    const std::uint32_t landed = audio.playCount(sounds::RagdollImpact);
    run(1);  // lying still makes no more noise
    EXPECT_EQ(audio.playCount(sounds::RagdollImpact), landed);
}

// A training dummy: its own health and capsule (RagdollStandalone) and the ragdoll. A blow with
// activeRagdoll knocks it down; it gets up and stands on its capsule again, and one with no
// health left stays down.
TEST_F(FallYard, ADummyKnockedDownGetsUpAndOneWithNoHealthStaysDown) {
    auto dummy = [&](const std::string& name, Vec3 at) -> SceneObject& {
        SceneObject& o = e.createObject(name);
        o.setPosition(at);
        Skeleton::build(o);
        o.add<AnimationController>().setGraph(person);
        o.add<Rigidbody>().freezeRotation = true;
        o.add<CapsuleCollider>(0.3f, 1.8f, Vec3{0, 0.9f, 0});
        o.add<RagdollStandalone>();
        o.add<Ragdoll>();
        return o;
    };
    SceneObject& knocked = dummy("Knocked", {0, 0, 0});
    SceneObject& beaten = dummy("Beaten", {3, 0, 0});
    run(0.1);
    knocked.sendMessage("TakeDamage", Damage(10, false, true, {}, Recoil_ID::hard));
    beaten.sendMessage("TakeDamage", Damage(100, false, true, {}, Recoil_ID::hard));
    auto* standalone = knocked.get<RagdollStandalone>();
    EXPECT_TRUE(standalone->ragdolled());
    EXPECT_FALSE(knocked.get<CapsuleCollider>()->enabled());
    EXPECT_TRUE(knocked.get<Rigidbody>()->isKinematic);
    ASSERT_TRUE(
        runUntil(12, [&] { return knocked.get<Ragdoll>()->state() == Ragdoll::State::Animated; }));
    EXPECT_FALSE(standalone->ragdolled());
    EXPECT_TRUE(knocked.get<CapsuleCollider>()->enabled());
    EXPECT_FALSE(knocked.get<Rigidbody>()->isKinematic);
    run(1);
    EXPECT_NEAR(knocked.position().y, 0, 0.05f);
    EXPECT_NEAR(knocked.up().y, 1, 1e-4f);
    EXPECT_EQ(beaten.get<Ragdoll>()->state(), Ragdoll::State::Ragdolled);
    EXPECT_TRUE(beaten.get<RagdollStandalone>()->ragdolled());
}

}  // namespace
}  // namespace aisle::test
