// The camera's lock-on: which characters it can see, the locked target and its messages to the
// camera, changing targets, a target dying, and the aim marker over it.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "character/lock_on_target_control.h"
#include "character/test_character.h"
#include "platform/engine.h"
#include "platform/physics/colliders.h"
#include "platform/physics/physics.h"
#include "platform/render.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"

namespace aisle {
namespace {

using test::TestCharacter;

// Sets a lock-on control beside a camera in a small yard, places characters and walls, and reads
// back what the control saw, locked and reported. Requests go in as messages on the camera object;
// answers come out through the list of visible targets, the messages a listener on the same object
// hears, and the "lockon" lines of the engine's trace. Locking answers at once, while deaths and
// marker moves are noticed when a frame runs, so the tests step frames before checking those.
constexpr double kFrame = 1.0 / 60;

// Stands in for the package camera: writes down what the lock-on tells it.
class CameraEar : public Component {
  public:
    static void bind(Ops<CameraEar>& ops) {
        ops.add("SetTargetLockOn", &CameraEar::set);
        ops.add("ClearTargetLockOn", &CameraEar::clear);
    }
    std::vector<std::string> heard;
    void set(ObjectRef target) { heard.push_back("set " + (target ? target->name() : "?")); }
    void clear() { heard.push_back("clear"); }
};

// A camera 1.5 m up at the origin looking along +Z, the lock-on and the camera's ear on it, an
// aim marker at the centre of a 1280x720 canvas. Characters are 1.8 m capsules standing on
// their object's origin.
struct Yard {
    // Must stay ahead of the references below: members are initialised in the order they are
    // declared, and these are made from the engine.
    Engine e;
    Physics& physics = e.addSubsystem<Physics>(e);
    std::ostringstream trace;
    SceneObject& cam = e.createObject("PlayerCamera");
    Camera& camera = cam.add<Camera>();
    CameraEar& ear = cam.add<CameraEar>();
    LockOnTargetControl& lock = cam.add<LockOnTargetControl>();
    SceneObject& hud = e.createObject("HUD");
    Canvas& canvas = hud.add<Canvas>();
    SceneObject& marker = e.createObject("Aim", &hud);
    RectTransform& aim = addRect(marker, {0.5f, 0.5f}, {0, 0}, {40, 40});

    Yard() {
        e.trace().setOutput(&trace);
        cam.setPosition({0, 1.5f, 0});
        lock.aimImage = aim.refAs<RectTransform>();
        lock.aimCanvas = canvas.refAs<Canvas>();
    }
    SceneObject& character(const std::string& name, Vec3 feet, const std::string& tag = "Enemy") {
        SceneObject& o = e.createObject(name);
        o.setTag(tag);
        o.setPosition(feet);
        o.add<CapsuleCollider>(0.35f, 1.8f, Vec3{0, 0.9f, 0});
        o.add<TestCharacter>();
        if (layered) o.setLayer(kCharacterLayer);
        return o;
    }
    SceneObject& wall(Vec3 at, Vec3 size) {
        SceneObject& o = e.createObject("Wall");
        o.setPosition(at);
        o.add<BoxCollider>(size);
        return o;
    }
    // Walls on the first layer, characters (made after this) on a layer of their own, the way a
    // fighting scene lays them out.
    void ownLayers() {
        // 1u is the bit of layer 0 and 1u << 8 is 256, so the masks share no bit and one search
        // can't return both walls and characters.
        lock.wallLayers = 1u;
        lock.targetLayers = 1u << kCharacterLayer;
        layered = true;
    }
    // Ground rising to a ridge `height` high across the view at z = 5, from z 0 to 10.
    SceneObject& ridge(float height) {
        auto grid = std::make_shared<Heightfield>();
        grid->rows = grid->columns = 3;
        grid->cellSize = 5;
        grid->maxHeight = height;
        // Rows run along z, 5 m apart: the middle three values are the crest at z = 5, and the
        // rows at 0 and 10 are flat on the ground.
        grid->heights = {0, 0, 0, height, height, height, 0, 0, 0};
        SceneObject& o = e.createObject("Ground");
        o.add<TerrainCollider>().heightfield = grid;
        // Two cells of 5 m make the ground 10 m wide, so -5 puts its middle under the view axis.
        o.get<TerrainCollider>()->centre = {-5, 0, 0};
        return o;
    }
    static constexpr int kCharacterLayer = 8;
    bool layered = false;
    // Only for objects that have a TestCharacter, as those from character() do; on another the
    // null result of get() would be dereferenced.
    static TestCharacter& of(SceneObject& o) { return *o.get<TestCharacter>(); }
    void lockOn(bool on) { cam.sendMessage("UpdateLockOn", on); }
    void change(int step) { cam.sendMessage("ChangeTarget", step); }
    void run(double seconds) {
        // The small slack keeps rounding in the summed time from adding a frame: 0.3 s is 18
        // frames, even if 18 additions of 1/60 end a hair below 0.3.
        for (double t = 0; t < seconds - 1e-9; t += kFrame) e.frame(kFrame);
    }
    std::vector<std::string> names(const std::vector<ObjectRef>& refs) const {
        std::vector<std::string> out;
        // An empty reference is written as "?", so it shows up as a mismatch in the comparison
        // instead of being dereferenced.
        for (const ObjectRef& r : refs) out.push_back(r ? r->name() : "?");
        return out;
    }
    // The "lockon" events' targets, "null" for none.
    std::vector<std::string> traced() const {
        // Reads the whole trace from its start on each call, so the result grows through a test
        // and the expected lists hold the full history, not just what is new. Each line is parsed
        // as a JSON object of its own, and other events are passed over.
        std::vector<std::string> out;
        std::istringstream in(trace.str());
        for (std::string line; std::getline(in, line);) {
            const auto j = nlohmann::json::parse(line);
            if (j["ev"] != "lockon") continue;
            out.push_back(j["target"].is_null() ? "null" : j["target"].get<std::string>());
        }
        return out;
    }
};

using Names = std::vector<std::string>;

TEST(LockOnSight, WhoTheCameraCanSee) {
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas below can capture nothing and reach the scene
        // just through the yard they are handed.
        void (*place)(Yard&);
        bool seen;
    };
    const Case cases[] = {
        {"straight ahead",
         [](Yard& y) {
             y.character("It", {0, 0, 8});
         },
         true},
        {"behind the camera",
         [](Yard& y) {
             y.character("It", {0, 0, -8});
         },
         false},
        {"beyond the range",
         [](Yard& y) {
             y.character("It", {0, 0, 30});
         },
         false},
        {"off the screen's side",
         [](Yard& y) {
             // At a depth of 4 m the view reaches 4 x tan 30° x 1280/720, about 4.1 m, to each
             // side, so a body 12 m out is far off the screen.
             y.character("It", {12, 0, 4});
         },
         false},
        {"behind a wall",
         [](Yard& y) {
             y.character("It", {0, 0, 8});
             // The wall covers x -2 to 2 and y 0 to 3, while the lines from the eye at 1.5 m to a
             // 1.8 m body cross z = 5 between about 0.56 and 1.69 m.
             y.wall({0, 1.5f, 5}, {4, 3, 0.2f});
         },
         false},
        {"behind a low wall that hides only its legs",
         [](Yard& y) {
             y.character("It", {0, 0, 8});
             // The top is at 0.6 m; a line from the eye over it comes down to roughly 1.5 - 0.9 x
             // 8/5 = 0.06 m at z = 8, so most of the body stays in view.
             y.wall({0, 0.3f, 5}, {4, 0.6f, 0.2f});
         },
         true},
        {"behind another character",
         [](Yard& y) {
             y.lock.targetTags = {"Enemy"};
             y.character("It", {0, 0, 10});
             // The ally stands on the same line of sight. Its tag keeps it out of the result, and
             // its body must not count as a wall either.
             y.character("Shield", {0, 0, 5}, "Ally");
         },
         true},
        {"behind the player's own body",
         [](Yard& y) {
             y.character("It", {0, 0, 10});
             // The tag list is left at its default here, and the expected result is "It" alone, so
             // a character tagged "Player" must not be listed as a target.
             y.character("Me", {0, 0, 2}, "Player");
         },
         true},
        // Walls and characters on layers of their own: the search tests the walls itself.
        {"behind a turned wall",
         [](Yard& y) {
             y.ownLayers();
             y.character("It", {0, 0, 8});
             // Turned by 40° the wall still reaches about 2 x cos 40° = 1.5 m to each side of the
             // view axis, enough to cover the body behind it.
             y.wall({0, 1.5f, 5}, {4, 3, 0.2f}).setRotation(Quat::euler(0, 40, 0));
         },
         false},
        {"beside a turned wall",
         [](Yard& y) {
             y.ownLayers();
             y.character("It", {0, 0, 8});
             // Turned by 30° the wall spans x from about 1.6 to 3.4, while the lines to the body
             // stay within its 0.35 m radius of the axis.
             y.wall({2.5f, 1.5f, 5}, {2, 3, 0.2f}).setRotation(Quat::euler(0, 30, 0));
         },
         true},
        {"behind a low wall, its own layers",
         [](Yard& y) {
             y.ownLayers();
             y.character("It", {0, 0, 8});
             y.wall({0, 0.3f, 5}, {4, 0.6f, 0.2f});
         },
         true},
        {"behind a boulder",
         [](Yard& y) {
             y.ownLayers();
             y.character("It", {0, 0, 8});
             // The object stays at the origin and the sphere's own centre carries the offset, so
             // the sight test has to work from the collider's centre and not from the object's
             // position.
             y.e.createObject("Boulder").add<SphereCollider>(1.f, Vec3{0, 1.2f, 5});
         },
         false},
        {"behind a pillar",
         [](Yard& y) {
             y.ownLayers();
             y.character("It", {0, 0, 8});
             SceneObject& pillar = y.e.createObject("Pillar");
             pillar.setPosition({0, 0, 5});
             pillar.add<CapsuleCollider>(0.5f, 4.f, Vec3{0, 2, 0});
         },
         false},
        {"behind a ridge of the ground",
         [](Yard& y) {
             y.ownLayers();
             y.character("It", {0, 0, 8});
             y.ridge(3);
         },
         false},
        {"over low ground",
         [](Yard& y) {
             y.ownLayers();
             y.character("It", {0, 0, 8});
             // Even the line to the feet crosses z = 5 at 1.5 x 3/8, about 0.56 m, which clears a
             // 0.3 m ridge. The 3 m ridge of the case before stands above both the eye and the
             // head.
             y.ridge(0.3f);
         },
         true},
        {"behind another character, its own layers",
         [](Yard& y) {
             y.ownLayers();
             y.lock.targetTags = {"Enemy"};
             y.character("It", {0, 0, 10});
             y.character("Shield", {0, 0, 5}, "Ally");
         },
         true},
        {"a weapon in another character's hand in the way",
         [](Yard& y) {
             y.ownLayers();
             y.lock.targetTags = {"Enemy"};
             y.character("It", {0, 0, 10});
             SceneObject& ally = y.character("Ally", {0, 0, 5}, "Ally");
             SceneObject& shield = y.e.createObject("Shield", &ally);
             shield.setLocalPosition({0, 1.3f, -0.5f});
             // The plate covers y 0.8 to 1.8 right in the line of sight. A search that asked just
             // for the layer would take it for a wall, so what hangs from a character has to be
             // let through.
             shield.add<BoxCollider>(Vec3{1, 1, 0.05f});  // on the wall layer
         },
         true},
        {"dead",
         [](Yard& y) {
             Yard::of(y.character("It", {0, 0, 8})).health = 0;
         },
         false},
        {"ragdolled",
         [](Yard& y) {
             Yard::of(y.character("It", {0, 0, 8})).limp = true;
         },
         false},
        {"not among the tags looked for",
         [](Yard& y) {
             y.lock.targetTags = {"Enemy"};
             y.character("It", {0, 0, 8}, "Dummy");
         },
         false},
        {"a body without the character interface",
         [](Yard& y) {
             SceneObject& o = y.e.createObject("It");
             // This capsule has no centre offset, so the object itself is raised by half of 1.8 m
             // to stand where the other characters do. The missing interface is then what keeps it
             // out.
             o.setPosition({0, 0.9f, 8});
             o.add<CapsuleCollider>(0.35f, 1.8f);
         },
         false},
        {"a part of a figure, the interface on its root",
         [](Yard& y) {
             SceneObject& root = y.e.createObject("It");
             root.setTag("Enemy");
             root.setPosition({0, 0, 8});
             root.add<TestCharacter>();
             SceneObject& chest = y.e.createObject("Chest", &root);
             chest.setLocalPosition({0, 1.3f, 0});
             // The collider is on the child but the expected name is the root's, so the search
             // must climb from the collider it found to the object that carries the interface.
             chest.add<BoxCollider>(Vec3{0.4f, 0.5f, 0.25f});
         },
         true},
    };
    for (const Case& c : cases) {
        // A new yard for each case, since the cases change the layers, the tags and the list of
        // heard messages.
        Yard y;
        c.place(y);
        y.e.frame(kFrame);
        const Names seen = y.names(y.lock.visibleTargets());
        EXPECT_EQ(seen, c.seen ? Names{"It"} : Names{}) << c.what;
        y.lockOn(true);
        EXPECT_EQ(y.ear.heard, c.seen ? Names{"set It"} : Names{}) << c.what;
        EXPECT_EQ(y.lock.inTargetNow(), c.seen) << c.what;
        EXPECT_EQ(y.lock.isLockingOn(), c.seen) << c.what;
    }
}

TEST(LockOnSight, NothingVisibleSendsNothingAndTheNextRequestLooksAgain) {
    Yard y;
    y.e.frame(kFrame);
    y.lockOn(true);
    y.e.frame(kFrame);
    EXPECT_TRUE(y.ear.heard.empty());
    EXPECT_FALSE(y.lock.inTargetNow());
    EXPECT_TRUE(y.traced().empty());
    // No frame runs between making this character and the request. The failed request before it
    // must not have left the lock-on counted as on, because a request while on is ignored and
    // would never find Late.
    y.character("Late", {1, 0, 6});
    y.lockOn(true);
    EXPECT_EQ(y.ear.heard, Names{"set Late"});
    EXPECT_EQ(y.traced(), Names{"Late"});
}

// Three in view: B nearly at the centre, A to its right, C further left.
struct Three : Yard {
    // Offset over depth gives the place on the screen: B 0.5/12 = 0.04, A 3/10 = 0.3, C 6/8 =
    // 0.75, with the screen's edge near 1.03. C is the nearest in metres yet comes last, which
    // tells this order from one by plain distance.
    SceneObject& a = character("A", {3, 0, 10});
    SceneObject& b = character("B", {0.5f, 0, 12});
    SceneObject& c = character("C", {-6, 0, 8});
    Three() { e.frame(kFrame); }
};

TEST(LockOnTargets, OrderedByDistanceFromTheScreenCentreTheFirstLocked) {
    Three y;
    EXPECT_EQ(y.names(y.lock.visibleTargets()), (Names{"B", "A", "C"}));
    y.lockOn(true);
    EXPECT_EQ(y.lock.currentTarget(), &y.b);
    EXPECT_EQ(y.ear.heard, Names{"set B"});
    y.lockOn(true);  // already on: nothing new
    EXPECT_EQ(y.ear.heard, Names{"set B"});
    y.lockOn(false);
    EXPECT_EQ(y.ear.heard, (Names{"set B", "clear"}));
    EXPECT_EQ(y.lock.currentTarget(), nullptr);
    EXPECT_EQ(y.traced(), (Names{"B", "null"}));
}

TEST(LockOnTargets, ChangeWrapsBothWaysAndPausesBetweenChanges) {
    Three y;
    y.lockOn(true);
    // Locking starts no pause of its own, so the first change is taken in the same frame.
    y.change(+1);
    y.change(+1);  // within the pause: ignored
    EXPECT_EQ(y.ear.heard, (Names{"set B", "set A"}));
    y.run(0.3);
    y.change(+1);
    y.run(0.3);
    y.change(+1);  // past the last: back to the first
    y.run(0.3);
    y.change(-1);  // before the first: the last
    y.run(0.3);
    y.change(-1);
    // From B the steps give A, then C, wrap to B, then back to C and A. The ignored change adds no
    // entry, so a pause that failed would lengthen this list.
    EXPECT_EQ(y.ear.heard, (Names{"set B", "set A", "set C", "set B", "set C", "set A"}));
    EXPECT_EQ(y.traced(), (Names{"B", "A", "C", "B", "C", "A"}));

    // The pause is scaled time: frozen, it never ends.
    y.e.setTimeScale(0);
    // The change just made has started a pause, and a second of frames at time scale 0 adds
    // nothing to it. Both directions are then refused and A stays locked.
    y.run(1);
    y.change(+1);
    y.change(-1);
    EXPECT_EQ(y.lock.currentTarget(), &y.a);
}

TEST(LockOnTargets, ChangeNeedsTwoLiveTargetsAndLockOn) {
    Yard y;
    SceneObject& only = y.character("Only", {0, 0, 8});
    SceneObject& other = y.character("Other", {2, 0, 8});
    y.e.frame(kFrame);
    y.change(+1);  // lock-on off
    EXPECT_TRUE(y.ear.heard.empty());
    y.lockOn(true);
    // Other dies with no frame run since, so the control must test for life when it steps and not
    // rely on what it noticed in the last frame. With Only left, neither direction sends a second
    // "set".
    Yard::of(other).health = 0;  // dead before anyone changed: not stepped to
    y.change(+1);
    y.change(-1);
    EXPECT_EQ(y.lock.currentTarget(), &only);
    EXPECT_EQ(y.ear.heard, Names{"set Only"});
}

TEST(LockOnTargets, ATargetThatDiesPassesTheLockToTheNextVisibleOneThenEnds) {
    Three y;
    y.lockOn(true);
    Yard::of(y.b).health = 0;
    y.e.frame(kFrame);
    EXPECT_EQ(y.lock.currentTarget(), &y.a);
    Yard::of(y.a).limp = true;  // a ragdoll counts as down
    y.e.frame(kFrame);
    EXPECT_EQ(y.lock.currentTarget(), &y.c);
    y.e.destroy(y.c);  // gone altogether
    // Destruction takes effect at the end of a frame, so the first frame removes C and the second
    // finds the target gone.
    y.e.frame(kFrame);
    y.e.frame(kFrame);
    EXPECT_EQ(y.lock.currentTarget(), nullptr);
    EXPECT_FALSE(y.lock.inTargetNow());
    EXPECT_FALSE(y.lock.isLockingOn());
    EXPECT_EQ(y.ear.heard, (Names{"set B", "set A", "set C", "clear"}));
    EXPECT_EQ(y.traced(), (Names{"B", "A", "C", "null"}));
    y.e.frame(kFrame);
    EXPECT_EQ(y.ear.heard.size(), 4u);  // said once
}

TEST(LockOnTargets, StopLeavesSilently) {
    Three y;
    y.lockOn(true);
    y.cam.sendMessage("StopLockOn");
    y.e.frame(kFrame);
    EXPECT_EQ(y.ear.heard, Names{"set B"});
    EXPECT_EQ(y.lock.currentTarget(), nullptr);
    // Stopping is recorded in the trace but sends the camera no "clear", unlike switching off by
    // "UpdateLockOn".
    EXPECT_EQ(y.traced(), (Names{"B", "null"}));
    // Stopping must also reset the on state; otherwise this request would be ignored as a repeat
    // and B would not be announced again.
    y.lockOn(true);
    EXPECT_EQ(y.ear.heard, (Names{"set B", "set B"}));
}

TEST(LockOnCamera, WithoutACameraTheLockOnSwitchesItselfOff) {
    Engine e;
    e.addSubsystem<Physics>(e);
    SceneObject& o = e.createObject("NoCamera");
    CameraEar& ear = o.add<CameraEar>();
    auto& lock = o.add<LockOnTargetControl>();
    SceneObject& t = e.createObject("It");
    // Straight ahead and near, so the silence checked below comes from the missing camera and not
    // from an empty view.
    t.setPosition({0, 0, 5});
    t.add<CapsuleCollider>(0.35f, 1.8f, Vec3{0, 0.9f, 0});
    t.add<TestCharacter>();
    e.frame(kFrame);
    EXPECT_FALSE(lock.enabled());
    o.sendMessage("UpdateLockOn", true);
    e.frame(kFrame);
    EXPECT_TRUE(ear.heard.empty());
}

TEST(LockOnCamera, ACameraSetOnAnotherObjectIsKept) {
    Yard y;
    SceneObject& other = y.e.createObject("OtherCamera");
    other.setPosition({0, 1.5f, 20});
    other.setRotation(Quat::euler(0, 180, 0));  // looking back along -Z
    Camera& second = other.add<Camera>();
    y.lock.camera = second.refAs<Camera>();
    y.character("Ahead", {0, 0, 8});  // ahead of the first camera, 12 m before the second
    // In front of the yard's own camera but 4 m behind the second one, so it must be missing from
    // the result when the assigned camera is used.
    y.character("Behind", {0, 0, 24});
    y.e.frame(kFrame);
    EXPECT_EQ(y.names(y.lock.visibleTargets()), Names{"Ahead"});
}

// Where the marker must be for a capsule character standing at `feet`, worked out by hand for
// the yard's camera (60° vertical view at the origin, 1.5 m up, a 1280x720 screen at scale 1).
Vec2 expectedMarker(Vec3 feet, Vec3 eye, float spriteHeight) {
    // The diagonal of the box around the capsule, 0.7 x 1.8 x 0.7 m: the square root of 4.22,
    // about 2.05 m.
    const float diagonal = std::sqrt(0.7f * 0.7f + 1.8f * 1.8f + 0.7f * 0.7f);
    // The marker sits above the body's middle by a share of that diagonal: 0.9 + 0.25 x 2.05 =
    // 1.41 m over the feet. Plain subtraction gives camera space only because the camera is not
    // turned, and z must stay positive for the division below.
    const Vec3 p = feet + Vec3{0, 0.9f + spriteHeight * diagonal, 0} - eye;
    const float f = 1 / std::tan(30 * 3.14159265f / 180);
    // Half the screen height scales both axes, since the 60° angle is the vertical one. For feet
    // at (1, 0, 10) and the eye at the origin, x is 0.1 x 1.732 x 360 = 62.4 and y about -5.4,
    // counted from the centre.
    return {p.x / p.z * f * 360, p.y / p.z * f * 360};
}

TEST(LockOnMarker, FollowsAMovingTargetAndCameraAndReturnsToTheCentre) {
    Yard y;
    y.lock.spriteHeight = 0.25f;
    SceneObject& t = y.character("It", {1, 0, 10});
    y.e.frame(kFrame);
    y.lockOn(true);
    y.e.frame(kFrame);
    auto near = [](Vec2 a, Vec2 b) {
        return std::fabs(a.x - b.x) < 0.05f && std::fabs(a.y - b.y) < 0.05f;
    };
    Vec2 want = expectedMarker({1, 0, 10}, {0, 1.5f, 0}, 0.25f);
    EXPECT_TRUE(near(y.aim.anchoredPosition(), want))
        << y.aim.anchoredPosition().x << ", " << y.aim.anchoredPosition().y;
    t.setPosition({-2, 0, 7});
    y.e.frame(kFrame);
    want = expectedMarker({-2, 0, 7}, {0, 1.5f, 0}, 0.25f);
    EXPECT_TRUE(near(y.aim.anchoredPosition(), want));
    // Only the camera moves this time; the marker has to be worked out again although its target
    // stands still.
    y.cam.setPosition({1, 1.5f, 2});
    y.e.frame(kFrame);
    want = expectedMarker({-2, 0, 7}, {1, 1.5f, 2}, 0.25f);
    EXPECT_TRUE(near(y.aim.anchoredPosition(), want));
    y.lockOn(false);
    y.e.frame(kFrame);
    EXPECT_EQ(y.aim.anchoredPosition(), (Vec2{0, 0}));
    EXPECT_TRUE(y.marker.activeSelf());  // hideSprite off: always shown
}

TEST(LockOnMarker, HideSpriteShowsItOnlyWhileALiveTargetIsLocked) {
    Yard y;
    y.lock.hideSprite = true;
    SceneObject& t = y.character("It", {0, 0, 8});
    y.e.frame(kFrame);
    EXPECT_FALSE(y.marker.activeSelf());  // nothing locked
    y.lockOn(true);
    // The request locks at once but leaves the marker alone; it is shown by the control's next
    // update.
    EXPECT_FALSE(y.marker.activeSelf());
    y.e.frame(kFrame);  // the frame after the lock
    EXPECT_TRUE(y.marker.activeSelf());
    Yard::of(t).health = 0;
    y.e.frame(kFrame);
    EXPECT_FALSE(y.marker.activeSelf());
    EXPECT_EQ(y.ear.heard, (Names{"set It", "clear"}));
}

TEST(LockOnMarker, WithoutMarkerOrCanvasTheLockOnStillWorks) {
    for (bool noImage : {true, false}) {
        Yard y;
        if (noImage)
            y.lock.aimImage = {};
        else
            y.lock.aimCanvas = {};
        // An offset that neither following a target nor returning to the centre would produce, so
        // any write to the marker shows.
        y.aim.setAnchoredPosition({5, 5});
        y.character("It", {1, 0, 8});
        y.e.frame(kFrame);
        y.lockOn(true);
        y.e.frame(kFrame);
        EXPECT_EQ(y.ear.heard, Names{"set It"});
        EXPECT_EQ(y.aim.anchoredPosition(), (Vec2{5, 5}));
    }
}

}  // namespace
}  // namespace aisle
