// Lock-on and the floating bar on real figures: skeletons with a ragdoll and the standalone
// figure's health, knocked down by "TakeDamage" as a fight does it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "character/lock_on_target_control.h"
#include "character/ragdoll_fixture.h"
#include "character/ragdoll_standalone.h"
#include "character/sprite_health.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"

namespace aisle {
namespace {

// Plays out a short fight in which the camera's lock moves between two dummies as each is knocked
// down. The fixture puts the lock-on control and a listening component on one camera object, ties
// an aim marker to the control, and builds each dummy with its own health bar. The test sends
// messages, steps the simulation, and then compares the locked target, the marker, the bars and
// what the listener heard.
class Camera2 : public Component {
  public:
    static void bind(Ops<Camera2>& ops) {
        ops.add("SetTargetLockOn", &Camera2::set);
        ops.add("ClearTargetLockOn", &Camera2::clear);
    }
    std::vector<std::string> heard;
    void set(ObjectRef t) { heard.push_back(t ? t->name() : "?"); }
    void clear() { heard.push_back("clear"); }
};

class FigureFight : public test::FallYard {
  protected:
    SceneObject& cam = e.createObject("PlayerCamera");
    Camera2& ear = cam.add<Camera2>();
    LockOnTargetControl* lock = nullptr;
    SceneObject& hud = e.createObject("HUD");
    SceneObject& marker = e.createObject("Aim", &hud);

    FigureFight() {
        cam.setPosition({0, 1.6f, -2});
        cam.add<Camera>();
        lock = &cam.add<LockOnTargetControl>();
        // With this set the marker is active just while a live target is locked, so activeSelf()
        // can be checked as a sign of the lock.
        lock->hideSprite = true;
        lock->aimCanvas = hud.add<Canvas>().refAs<Canvas>();
        lock->aimImage = addRect(marker, {0.5f, 0.5f}, {0, 0}, {40, 40}).refAs<RectTransform>();
    }
    // A training dummy as a scene builds one: a figure on a standing capsule, its own health,
    // a ragdoll, and a bar over its head.
    SceneObject& dummy(const std::string& name, Vec3 at) {
        SceneObject& o = e.createObject(name);
        o.setTag("Enemy");
        o.setPosition(at);
        Skeleton::build(o);
        o.add<AnimationController>().setGraph(person);
        Rigidbody& rb = o.add<Rigidbody>();
        rb.mass = 70;
        rb.freezeRotation = true;
        o.add<CapsuleCollider>(0.3f, 1.8f, Vec3{0, 0.9f, 0});
        o.add<RagdollStandalone>();
        o.add<Ragdoll>();
        // Parented to the dummy, so find("Bar") on each dummy reaches its own bar although both
        // bars have the same name.
        SceneObject& bar = e.createObject("Bar", &o);
        bar.setLocalPosition({0, 2.1f, 0});
        auto& sprite = bar.add<SpriteHealth>();
        sprite.healthSlider = e.createObject("Health", &bar).add<Slider>().refAs<Slider>();
        sprite.damageDelay = e.createObject("Delayed", &bar).add<Slider>().refAs<Slider>();
        sprite.damageCounter = e.createObject("Counter", &bar).add<Text>().refAs<Text>();
        return o;
    }
    void knockDown(SceneObject& who) {
        who.sendMessage("TakeDamage", Damage(100, false, true, cam.ref(), Recoil_ID::hard));
    }
};

TEST_F(FigureFight, TheLockPassesFromAKnockedDownDummyToTheNextAndItsBarGoes) {
    // First must be nearer the screen centre to be locked first: from the camera at z = -2 it lies
    // 0.3 m aside at 8 m (about 0.04), Second 2.5 m aside at 10 m (0.25).
    SceneObject& first = dummy("First", {0.3f, 0, 6});
    SceneObject& second = dummy("Second", {-2.5f, 0, 8});
    run(0.5);
    cam.sendMessage("UpdateLockOn", true);
    run(0.1);
    EXPECT_EQ(lock->currentTarget(), &first);
    EXPECT_TRUE(marker.activeSelf());
    ASSERT_NE(first.find("Bar"), nullptr);

    knockDown(first);
    run(0.1);
    EXPECT_TRUE(first.get<RagdollStandalone>()->ragdolled());
    EXPECT_EQ(lock->currentTarget(), &second);
    EXPECT_EQ(first.find("Bar"), nullptr);  // its health is gone
    EXPECT_NE(second.find("Bar"), nullptr);

    knockDown(second);
    run(0.1);
    EXPECT_EQ(lock->currentTarget(), nullptr);
    EXPECT_FALSE(marker.activeSelf());
    // The lock passes straight on, with no "clear" between the two names; that message comes once,
    // when nobody is left standing.
    EXPECT_EQ(ear.heard, (std::vector<std::string>{"First", "Second", "clear"}));
    EXPECT_EQ(lines("lockon").size(), 3u);
}

}  // namespace
}  // namespace aisle
