#pragma once
// The animation graphs of the game's people, one shared by every figure that uses it:
// - the person graph (the attendant, and whoever fights later): moving by "Speed" (idle, walk,
//   run, sprint), "Crouch", "Jump" / "Grounded" (jump, fall, land), "Roll", "Serve", "Block",
//   "Attack" with "AttackSet" (0 blade, 1 fists) and "Swing" (0 .. 2), "Hit" with "HitLevel"
//   (0 .. 2), "Recoil", "Dead", then "GetUp" with "FaceUp";
// - the passenger graph: sitting, now and then looking round or stretching ("Variation").
#include "character/humanoid_clips.h"
#include "platform/anim/animation_controller.h"
#include "platform/anim/animation_graph.h"

namespace aisle {

// Mutable, so a kit can still hang its hooks on states before sharing it.
std::shared_ptr<AnimationGraph> makePersonGraph(const HumanoidClips& clips);
std::shared_ptr<AnimationGraph> makePassengerGraph(const HumanoidClips& clips);

// On the passenger's "Sit" state: after a while of sitting (seconds from `shortest` to
// `longest`, drawn from the figure's own seeded numbers) asks for a variation, and clears the
// request when the seat is left. The same figure in the same scene always does the same.
class SeatedIdle : public StateHook {
  public:
    float shortest = 7, longest = 18;
    void onStateEnter(AnimationController& anim, const AnimStateInfo& state) override;
    void onStateUpdate(AnimationController& anim, const AnimStateInfo& state) override;
    void onStateExit(AnimationController& anim, const AnimStateInfo& state) override;

  private:
    std::uint64_t state_ = 0;
    bool seeded_ = false;
    float waitUntil_ = 0;  // normalized time of the Sit state
    std::uint32_t next(std::uint32_t below);
};

// Tells the figure's controller how fast its body moves ("Speed", m/s over the floor), from the
// rigid body on its object or above it.
class FigureMotion : public Component {
  public:
    static constexpr unsigned kPhases = kUpdate;

  protected:
    void update() override;
};

}  // namespace aisle
