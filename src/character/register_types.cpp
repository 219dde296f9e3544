/*
 * Ties each character component class to a string name in the engine it is given. The names are
 * written out by hand and match the class names, but nothing in the code links the two. Renaming a
 * class therefore leaves its registered name as it was, while changing a string breaks the scenes
 * that use the old one.
 */
#include "character/register_types.h"

#include "character/camera_request_holder.h"
#include "character/character_motor.h"
#include "character/collectable_melee.h"
#include "character/enemy_ai.h"
#include "character/goal_arrow.h"
#include "character/hit_box.h"
#include "character/lock_on_target_base.h"
#include "character/lock_on_target_control.h"
#include "character/melee_attack_behaviour.h"
#include "character/melee_equipment_manager.h"
#include "character/melee_items.h"
#include "character/player_body.h"
#include "character/player_controller.h"
#include "character/ragdoll.h"
#include "character/ragdoll_standalone.h"
#include "character/sprite_health.h"
#include "character/third_person_camera.h"
#include "character/trigger_action.h"
#include "platform/engine.h"

namespace aisle::character {

// The class is a template argument, so a new component needs its header included above as well as
// a line here.
void registerTypes(Engine& engine) {
    engine.registerType<PlayerBody>("PlayerBody");
    engine.registerType<ThirdPersonCamera>("ThirdPersonCamera");
    engine.registerType<CameraRequestHolder>("CameraRequestHolder");
    engine.registerType<GoalArrow>("GoalArrow");
    engine.registerType<Ragdoll>("Ragdoll");
    engine.registerType<MeleeEquipmentManager>("MeleeEquipmentManager");
    engine.registerType<MeleeWeapon>("MeleeWeapon");
    engine.registerType<MeleeShield>("MeleeShield");
    engine.registerType<CollectableMelee>("CollectableMelee");
    engine.registerType<MeleeAttackBehaviour>("MeleeAttackBehaviour");
    engine.registerType<HitBox>("HitBox");
    // Works together with Ragdoll and RagdollStandalone: this one sends "OnRagdollCollisionEnter"
    // to the root, and RagdollStandalone sends "ActivateRagdoll" to its own object, both by
    // message name.
    engine.registerType<CollisionMessage>("CollisionMessage");
    engine.registerType<RagdollStandalone>("RagdollStandalone");
    engine.registerType<CharacterMotor>("CharacterMotor");
    engine.registerType<PlayerController>("PlayerController");
    engine.registerType<TriggerAction>("TriggerAction");
    engine.registerType<EnemyAI>("EnemyAI");
    engine.registerType<LockOnTargetBase>("LockOnTargetBase");
    engine.registerType<LockOnTargetControl>("LockOnTargetControl");
    engine.registerType<SpriteHealth>("SpriteHealth");
}

}  // namespace aisle::character
