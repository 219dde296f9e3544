#pragma once
// An opponent's mind, on an enemy's root beside its CharacterMotor: a plain melee fighter.
//
// It notices its target (the first active object tagged `targetTag`, unless one is set) when
// the target is within `viewDistance` inside the `viewAngle` cone ahead and nothing on
// `sightMask` stands between their eyes, or when it comes within `hearDistance` from any side;
// whoever strikes it is noticed at once. It forgets them beyond `forgetDistance` or once they
// are no longer alive (down in a ragdoll, say). Noticed, it
// faces the target and closes in (running when far, walking near), and within `attackReach`
// swings whenever its stamina is above `attackStamina` and its pause between swings is over.
// When the target starts a swing close by it raises its shield now and then (`blockChance`,
// held `blockTime`). With health at or under `lowHealth` of its start it backs off to
// `backOffDistance`, blocking, until its health is up again.
//
// Each hit it takes goes to its floating bar (the SpriteHealth on an object below it): the bar's
// "Damage" with the health that hit removed. At 0 health the motor drops it into a ragdoll and
// this stops.
//
// With a NavAgent on its object it closes in along the agent's way across the walkable area,
// round walls and shut doors, facing where it goes while the way bends; straight at the target
// when there is no such way.
//
// Every chance is drawn from the engine's seeded random numbers, so a run with the same seed
// and inputs fights the same fight.
#include <cstdint>
#include <string>

#include "character/damage.h"
#include "platform/component.h"
#include "platform/handle.h"
#include "platform/math.h"
#include "platform/physics/physics_world.h"

namespace aisle {

class CharacterMotor;
class NavAgent;

class EnemyAI : public Component {
  public:
    static constexpr unsigned kPhases = kUpdate;
    static void bind(Ops<EnemyAI>& ops);

    std::string targetTag = "Player";
    ObjectRef target;  // none: the first active object with targetTag
    float viewDistance = 12;
    float viewAngle = 110;  // degrees, the whole cone
    float hearDistance = 2.5f;
    float forgetDistance = 20;
    float attackReach = 1.7f;        // metres between the two roots
    float attackStamina = 25;        // keeps this much back before it swings
    float attackPause = 0.6f;        // seconds between swings, at least ...
    float attackPauseSpread = 0.8f;  // ... and up to this much more
    float blockChance = 0.4f;
    float blockTime = 0.8f;
    float lowHealth = 0.25f;  // of its starting health
    float backOffDistance = 5;
    float eyeHeight = 1.6f;
    std::uint32_t sightMask = kAllLayers;

    enum class Mode { Idle, Chase, Fight, BackOff, Down };
    Mode mode() const { return mode_; }
    bool noticed() const { return static_cast<bool>(noticed_); }

    // "TakeDamage" reaches the motor; this hears it too and passes the health lost to the bar.
    void TakeDamage(const Damage& damage);

  protected:
    void start() override;
    void update() override;

  private:
    SceneObject* findTarget();
    bool sees(const SceneObject& other, float distance) const;
    void reportHealth();
    float draw();  // 0 .. 1, from the engine's numbers
    // Which way to go to close in on `them`, and whether that way bends (or is straight at them).
    Vec3 wayTo(const SceneObject& them, Vec3 straight, bool& bends);

    Ref<CharacterMotor> motor_;
    Ref<NavAgent> agent_;
    Vec3 planned_{};  // where the agent's way was last planned to
    ObjectRef bar_;
    ObjectRef noticed_;
    Mode mode_ = Mode::Idle;
    float health_ = 0;  // as last passed to the bar
    float nextSwing_ = 0;
    float blockLeft_ = 0;
    bool targetWasSwinging_ = false;
};

}  // namespace aisle
