// One frame of the training ground with the player and ten sparring partners fighting: the
// player in the middle of the yard, sword in hand, swinging whenever she can, the ten closing
// in on her and striking, everyone's figure animated, the floating bars following, hits,
// recoils and knock-downs into ragdolls as they come. Health is topped up between frames so the
// fight never ends. The floor is plain Bullet stepping the same bodies the same way (the
// ground's solids as static boxes, balls and capsules, the eleven fighters' upright capsules
// walking towards the player): the physics any game pays for such a frame; the rest of ours
// is animation, the fighters' minds, the hits, the bars and the camera. Both run alternately
// in one run, so both see the same machine; times are this thread's CPU time.
//   frame_us / floor_us   one frame / one plain step of the same bodies
//   x_floor               their ratio
//   target_frame_us       the budget (1 ms)
//   fighting, hits_per_s  fighters still up at the end; hits landing per second of game time
//
//   scripts/build.sh release --target aisle_bench
//   build/release/bench/aisle_bench --benchmark_filter=TrainingFight
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <string>
#include <vector>

#include "character/character_motor.h"
#include "character/collectable_melee.h"
#include "character/melee_equipment_manager.h"
#include "character/melee_items.h"
#include "content/scenes.h"
#include "content/training_scene.h"
#include "cpu_time.h"
#include "flow/keys.h"
#include "plain_bullet.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/install.h"
#include "platform/physics/colliders.h"
#include "platform/physics/rigidbody.h"

namespace aisle {
namespace {

using bench::cpuNs;

constexpr double kDt = 1.0 / 60;
constexpr int kOpponents = 10;
constexpr const char* kScene = "CrowdedTraining";

struct Fight {
    std::unique_ptr<Engine> e = std::make_unique<Engine>();
    SceneObject* player = nullptr;
    std::vector<CharacterMotor*> fighters;
    Input* input = nullptr;
    int frame = 0;
    int hits = 0;  // health lost by anyone, counted once a frame and fighter

    Fight() {
        e->trace().keepTail(false);
        installSubsystems(*e);
        content::install(*e);
        e->registerScene(kScene,
                         [](Engine& engine) { content::buildCrowdedTraining(engine, kOpponents); });
        e->startWith(kScene);
        input = e->subsystem<Input>();
        player = e->find("Player");
        SceneObject* sword = e->find("Sword");
        if (!player || !sword) return;
        player->setPosition({0, 0, 23});
        player->get<MeleeEquipmentManager>()->SetWeaponHandler(
            sword->get<CollectableMelee>()->refAs<CollectableMelee>());
        e->forEachObject([&](SceneObject& o) {
            if (CharacterMotor* m = o.get<CharacterMotor>()) fighters.push_back(m);
        });
        // Into the fight before measuring: everyone has noticed her and closed in.
        for (int i = 0; i < 240; ++i) step();
    }
    bool ready() const { return player && static_cast<int>(fighters.size()) == kOpponents + 1; }
    void step() {
        // A swing whenever the last is over: press, and let go a few frames later.
        if (frame % 20 == 0) input->pressButton("RB");
        if (frame % 20 == 4) input->releaseButton("RB");
        ++frame;
        e->frame(kDt);
        for (CharacterMotor* m : fighters) {
            if (m->isDead()) continue;
            if (m->currentHealth() < m->startingHealth()) ++hits;
            m->setCurrentHealth(m->startingHealth());
        }
    }
};

// The same bodies in plain Bullet: every solid collider of the scene as a static shape where it
// stands now, and each fighter's upright capsule walking at the player.
struct Plain {
    bench::PlainBullet bullet;
    std::vector<btRigidBody*> walkers;
    btVector3 goal;

    explicit Plain(Fight& fight) : goal(bench::bt(fight.player->position())) {
        fight.e->forEachObject([&](SceneObject& o) {
            if (!o.activeInHierarchy()) return;
            for (Collider* c : o.getAll<Collider>()) {
                if (!c->enabled() || c->isTrigger || c->attachedRigidbody()) continue;
                const Vec3 s = o.lossyScale();
                const auto d = c->shape({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
                if (!d) continue;
                std::unique_ptr<btCollisionShape> shape;
                if (d->shape == Shape::Box) {
                    shape = std::make_unique<btBoxShape>(bench::bt(d->halfExtents));
                } else if (d->shape == Shape::Sphere) {
                    shape = std::make_unique<btSphereShape>(d->radius);
                } else if (d->shape == Shape::Capsule) {
                    shape = std::make_unique<btCapsuleShape>(
                        d->radius, std::max(0.f, d->height - 2 * d->radius));
                } else {
                    continue;
                }
                const btTransform pose =
                    btTransform(bench::bt(o.rotation()), bench::bt(o.position())) *
                    btTransform(bench::bt(d->rotation), bench::bt(d->centre));
                bullet.body(bullet.keep(std::move(shape)), 0, pose, 0, 0, 0.6f, 0.1f);
            }
        });
        for (CharacterMotor* m : fight.fighters) {
            const SceneObject& o = m->object();
            btRigidBody& b =
                bullet.body(bullet.keep(std::make_unique<btCapsuleShape>(0.3f, 1.2f)), 70,
                            btTransform(btQuaternion::getIdentity(),
                                        bench::bt(o.position() + Vec3{0, 0.9f, 0})),
                            0, 0, 0.6f, 0.3f);
            b.setAngularFactor(0);
            walkers.push_back(&b);
        }
    }
    void step() {
        for (btRigidBody* b : walkers) {
            btVector3 to = goal - b->getWorldTransform().getOrigin();
            to.setY(0);
            const btVector3 v = to.length() > 1 ? to.normalized() * 2 : btVector3(0, 0, 0);
            b->activate(true);
            b->setLinearVelocity({v.x(), b->getLinearVelocity().y(), v.z()});
        }
        bullet.step(static_cast<float>(kDt));
    }
};

void BM_TrainingFightFrame(benchmark::State& state) {
    Fight fight;
    if (!fight.ready()) {
        state.SkipWithError("the crowded training ground has no player, sword or fighters");
        return;
    }
    Plain plain(fight);
    const int hitsBefore = fight.hits;
    double oursNs = 0, plainNs = 0;
    for (auto _ : state) {
        const double t0 = cpuNs();
        fight.step();
        const double t1 = cpuNs();
        plain.step();
        const double t2 = cpuNs();
        oursNs += t1 - t0;
        plainNs += t2 - t1;
        state.SetIterationTime((t1 - t0) * 1e-9);
    }
    int fighting = 0;
    for (CharacterMotor* m : fight.fighters) fighting += m->isDead() ? 0 : 1;
    const double n = static_cast<double>(state.iterations());
    state.counters["frame_us"] = oursNs / n * 1e-3;
    state.counters["floor_us"] = plainNs / n * 1e-3;
    state.counters["x_floor"] = oursNs / plainNs;
    state.counters["target_frame_us"] = 1000;
    state.counters["fighting"] = fighting;
    // A real fight: hits landing all along (per second of game time).
    state.counters["hits_per_s"] = (fight.hits - hitsBefore) / (n * kDt);
}
BENCHMARK(BM_TrainingFightFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace aisle
