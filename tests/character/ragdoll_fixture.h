/*
 * Builds a small physics world, puts figures in it, steps time and reads back what happened. The
 * FallYard constructor prepares the trace, the sounds and the floor; figure() then assembles a
 * character on the person graph they share, and run() or runUntil() advances everything in fixed
 * steps of 1/60 s. The ragdoll calls NotedCharacter through ICharacter, and a test reads its
 * notes, the trace by way of lines(), and the body parts by way of lowestPart(). Figures need a
 * few frames after figure() before their parts are asked for.
 */
#pragma once
// A yard to fall in: an engine with physics, a floor (top at y = 0) and figures with the person
// graph, a standing capsule on their root and a small character of their own that keeps health
// and notes what the ragdoll asked of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "character/character_interface.h"
#include "character/character_sounds.h"
#include "character/figure_graphs.h"
#include "character/humanoid_clips.h"
#include "character/ragdoll.h"
#include "platform/anim/animation_controller.h"
#include "platform/anim/skeleton.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/physics/colliders.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"

namespace aisle::test {

// The three ragdoll calls are noted in the order they come; setRagdolled() changes the flag
// without a note. The flag stays set through RagdollGettingUp and is cleared by ResetRagdoll.
class NotedCharacter : public Component, public ICharacter {
  public:
    float health = 100;
    bool isRagdolled = false;
    std::vector<std::string> calls;

    float startingHealth() const override { return 100; }
    float currentHealth() const override { return health; }
    void setCurrentHealth(float v) override { health = v; }
    bool ragdolled() const override { return isRagdolled; }
    void setRagdolled(bool v) override { isRagdolled = v; }
    void ResetRagdoll() override {
        isRagdolled = false;
        calls.push_back("ResetRagdoll");
    }
    void EnableRagdoll() override {
        isRagdolled = true;
        calls.push_back("EnableRagdoll");
    }
    void RagdollGettingUp() override { calls.push_back("RagdollGettingUp"); }
};

class FallYard : public ::testing::Test {
  protected:
    static constexpr double kStep = 1.0 / 60;
    Engine e;
    Physics& physics = e.addSubsystem<Physics>(e);
    Audio& audio = e.addSubsystem<Audio>(e);
    std::ostringstream trace;
    // The clips come before the graph because it is made from them.
    HumanoidClips clips = makeHumanoidClips();
    GraphPtr person = makePersonGraph(clips);

    FallYard() {
        e.trace().setOutput(&trace);
        registerCharacterSounds(e.assets());
        SceneObject& floor = e.createObject("Floor");
        floor.setPosition({0, -0.5f, 0});
        floor.add<BoxCollider>(Vec3{40, 1, 40});
    }

    // Plain pointers to objects the engine holds; they own nothing and must not outlive it.
    struct Figure {
        SceneObject* root;
        Ragdoll* ragdoll;
        NotedCharacter* character;
        Rigidbody* body;
    };
    Figure figure(const std::string& name, Vec3 at, BoneSet without = {}, float scale = 1) {
        SceneObject& o = e.createObject(name);
        o.setPosition(at);
        Skeleton::build(o, scale, without);
        o.add<AnimationController>().setGraph(person);
        Rigidbody& rb = o.add<Rigidbody>();
        rb.mass = 70;
        rb.freezeRotation = true;
        // The centre is at half the height, so the capsule's bottom is at the root for any scale:
        // at scale 2 it is 3.6 high around 1.8.
        o.add<CapsuleCollider>(0.3f * scale, 1.8f * scale, Vec3{0, 0.9f * scale, 0});
        NotedCharacter& c = o.add<NotedCharacter>();
        Ragdoll& r = o.add<Ragdoll>();
        return {&o, &r, &c, &rb};
    }

    void run(double seconds) {
        // Rounded, not truncated: 0.1 s is 6 steps even if the division gives slightly less.
        for (int i = 0, n = static_cast<int>(std::lround(seconds / kStep)); i < n; ++i)
            e.frame(kStep);
    }
    // Runs until `done` or the time is up; false when it never came.
    template <class F>
    bool runUntil(double seconds, F&& done) {
        for (int i = 0, n = static_cast<int>(std::lround(seconds / kStep)); i < n; ++i) {
            // Tested before each step and once after the last, so a condition that already holds
            // costs no frame.
            if (done()) return true;
            e.frame(kStep);
        }
        return done();
    }
    // The lowest point of any body part of the figure, in world space.
    float lowestPart(const Figure& f) const {
        // Stays at 1e9 when no part has bounds to offer.
        float y = 1e9f;
        for (std::size_t i = 0; i < kHumanBoneCount; ++i)
            if (Rigidbody* b = f.ragdoll->part(boneAt(i)))
                for (Collider* c : b->object().getAll<Collider>())
                    if (auto box = c->bounds()) y = std::min(y, box->min.y);
        return y;
    }
    std::vector<std::string> lines(const std::string& ev) const {
        std::vector<std::string> out;
        std::istringstream in(trace.str());
        for (std::string line; std::getline(in, line);)
            if (line.find("\"ev\":\"" + ev + "\"") != std::string::npos) out.push_back(line);
        // The closing quote in the pattern keeps "ragdoll" from matching a longer event name.
        return out;
    }
};

}  // namespace aisle::test
