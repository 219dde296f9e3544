#pragma once
// A small training floor: an engine with physics, a hero figure (a skeleton from
// Skeleton::build, an animation controller, a standing capsule and a melee equipment manager with
// a weapon handler under the right hand and a shield handler under the left lower arm), and
// makers for swords with three part colliders, shields and targets.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "character/character_sounds.h"
#include "character/collectable_melee.h"
#include "character/damage.h"
#include "character/hit_box.h"
#include "character/melee_equipment_manager.h"
#include "character/melee_items.h"
#include "character/ragdoll_standalone.h"
#include "platform/anim/animation_controller.h"
#include "platform/anim/skeleton.h"
#include "platform/engine.h"
#include "platform/physics/colliders.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"

namespace aisle::test {

inline constexpr double kFrame = 1.0 / 60;

// Writes down the messages a character's motor, animator and ragdoll would take.
class Hears : public Component {
  public:
    std::vector<std::string> heard;  // names, with the argument where there is one
    std::vector<Damage> damages;
    std::vector<RagdollCollision> impacts;

    static void bind(Ops<Hears>& ops) {
        ops.add("TakeDamage", &Hears::TakeDamage);
        ops.add("TriggerRecoil", &Hears::TriggerRecoil);
        ops.add("OnRagdollCollisionEnter", &Hears::OnRagdollCollisionEnter);
        for (const char* name : {"OnAttackEnter", "OnAttackExit", "ActivateRagdoll"})
            ops.addRaw(name, [name](Hears& h, const Arg&) { h.heard.emplace_back(name); });
        ops.addRaw("SetInAttack", [](Hears& h, const Arg& a) {
            h.heard.push_back(std::string("SetInAttack ") + (a.as<bool>().value() ? "1" : "0"));
        });
        ops.addRaw("SetRecoilLevel", [](Hears& h, const Arg& a) {
            h.heard.push_back("SetRecoilLevel " +
                              std::to_string(static_cast<int>(a.as<Recoil_ID>().value())));
        });
    }
    std::vector<std::string> of(const std::string& name) const {
        std::vector<std::string> out;
        for (const std::string& h : heard)
            if (h.rfind(name, 0) == 0) out.push_back(h);
        return out;
    }
    void TakeDamage(Damage d) {
        damages.push_back(d);
        heard.push_back("TakeDamage " + std::to_string(d.value));
    }
    void TriggerRecoil(int level) { heard.push_back("TriggerRecoil " + std::to_string(level)); }
    void OnRagdollCollisionEnter(RagdollCollision c) {
        impacts.push_back(c);
        heard.emplace_back("OnRagdollCollisionEnter");
    }
};

struct Sword {
    SceneObject* object;
    MeleeWeapon* weapon;
    CollectableMelee* collectable;
    SceneObject* part(const char* name) const { return object->child(name); }
    Ref<CollectableMelee> ref() const { return collectable->refAs<CollectableMelee>(); }
};

struct Shield {
    SceneObject* object;
    MeleeShield* shield;
    CollectableMelee* collectable;
    Ref<CollectableMelee> ref() const { return collectable->refAs<CollectableMelee>(); }
};

class Melee : public ::testing::Test {
  protected:
    Engine e;
    Physics& physics = e.addSubsystem<Physics>(e);
    std::ostringstream trace;
    SceneObject& hero = e.createObject("Hero");
    Skeleton& skeleton = Skeleton::build(hero);
    AnimationController& anim = hero.add<AnimationController>();
    Hears& heroHears = hero.add<Hears>();
    MeleeEquipmentManager& manager = hero.add<MeleeEquipmentManager>();
    SceneObject* weaponHandler = nullptr;
    SceneObject* shieldHandler = nullptr;

    Melee() {
        e.trace().setOutput(&trace);
        registerCharacterSounds(e.assets());  // a ragdoll's landing thuds
        hero.add<CapsuleCollider>(0.3f, 1.8f, Vec3{0, 0.9f, 0});
        hero.add<Rigidbody>().isKinematic = true;
        weaponHandler = &handler("handler@sword", HumanBone::RightHand);
        shieldHandler = &handler("handler@shield", HumanBone::LeftLowerArm);
        manager.weaponHandlers = {weaponHandler->ref(), shieldHandler->ref()};
    }

    // A handler under the bone; a sword held there points its blade straight ahead (+Z).
    SceneObject& handler(const std::string& name, HumanBone bone) {
        SceneObject& h = e.createObject(name, skeleton.bone(bone));
        h.setRotation(Quat::euler(90, 0, 0));
        return h;
    }

    // A sword lying at `at`: a 1 m solid body, a pick-up sphere, a rigid body, and three trigger
    // parts along its Y (bottom at the grip, then center, then top), each with a hit box.
    Sword sword(const std::string& name, std::int32_t damage, Vec3 at = {3, 0.05f, 3},
                const std::string& handlerName = "handler@sword") {
        SceneObject& s = e.createObject(name);
        s.setTag("Weapon");
        s.setPosition(at);
        s.add<BoxCollider>(Vec3{0.1f, 1, 0.1f}, Vec3{0, 0.5f, 0});
        s.add<SphereCollider>(0.6f).isTrigger = true;
        s.add<Rigidbody>();
        auto& w = s.add<MeleeWeapon>();
        w.damage.value = damage;
        auto& c = s.add<CollectableMelee>();
        c.handler = handlerName;
        const std::pair<const char*, float> parts[] = {
            {"Bottom", 0.15f}, {"Center", 0.5f}, {"Top", 0.85f}};
        for (auto [partName, y] : parts) {
            SceneObject& p = e.createObject(partName, &s);
            p.setLocalPosition({0, y, 0});
            auto& box = p.add<BoxCollider>(Vec3{0.08f, 0.28f, 0.08f});
            box.isTrigger = true;
            p.add<HitBox>();
            Ref<BoxCollider> r = box.refAs<BoxCollider>();
            if (std::string(partName) == "Bottom") w.bottom = r;
            if (std::string(partName) == "Center") w.center = r;
            if (std::string(partName) == "Top") w.top = r;
        }
        return {&s, &w, &c};
    }

    Shield shield(const std::string& name, Vec3 at = {-3, 0.05f, 3}) {
        SceneObject& s = e.createObject(name);
        s.setTag("Weapon");
        s.setPosition(at);
        s.add<BoxCollider>(Vec3{0.6f, 0.6f, 0.05f});
        s.add<SphereCollider>(0.6f).isTrigger = true;
        s.add<Rigidbody>();
        auto& sh = s.add<MeleeShield>();
        auto& c = s.add<CollectableMelee>();
        c.handler = "handler@shield";
        c.message = "Pick up Shield";
        return {&s, &sh, &c};
    }

    // A training dummy: a small solid capsule on a kinematic body, its own health and ears.
    SceneObject& dummy(const std::string& name, Vec3 at, const std::string& tag = "Enemy") {
        SceneObject& d = e.createObject(name);
        d.setTag(tag);
        d.setPosition(at);
        d.add<CapsuleCollider>(0.05f, 0.1f);
        d.add<Rigidbody>().isKinematic = true;
        d.add<RagdollStandalone>();
        d.add<Hears>();
        return d;
    }

    void run(int frames) {
        for (int i = 0; i < frames; ++i) e.frame(kFrame);
    }
    void equip(const Sword& s) {
        hero.sendMessage("SetWeaponHandler", s.ref());
        run(2);  // the part triggers join the world held, at the handler
    }
    // The traced events of these kinds, without their time and frame.
    std::vector<nlohmann::json> traced(std::initializer_list<const char*> kinds) const {
        std::vector<nlohmann::json> out;
        std::istringstream lines(trace.str());
        for (std::string line; std::getline(lines, line);) {
            nlohmann::json j = nlohmann::json::parse(line);
            for (const char* k : kinds)
                if (j["ev"] == k) {
                    j.erase("t");
                    j.erase("frame");
                    out.push_back(j);
                }
        }
        return out;
    }
};

}  // namespace aisle::test
