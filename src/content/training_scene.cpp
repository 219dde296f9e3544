#include "content/training_scene.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "character/character_motor.h"
#include "character/collectable_melee.h"
#include "character/enemy_ai.h"
#include "character/figure_graphs.h"
#include "character/hit_box.h"
#include "character/lock_on_target_control.h"
#include "character/melee_attack_behaviour.h"
#include "character/melee_equipment_manager.h"
#include "character/melee_items.h"
#include "character/player_controller.h"
#include "character/ragdoll.h"
#include "character/ragdoll_standalone.h"
#include "character/third_person_camera.h"
#include "character/trigger_action.h"
#include "content/fight_hud.h"
#include "content/figures.h"
#include "content/props.h"
#include "content/step_surfaces.h"
#include "content/training_world.h"
#include "content/ui_kit.h"
#include "flow/keys.h"
#include "flow/pause_keys.h"
#include "flow/training_ground.h"
#include "platform/anim/animation_controller.h"
#include "platform/anim/figure_look.h"
#include "platform/anim/skeleton.h"
#include "platform/engine.h"
#include "platform/physics/colliders.h"
#include "platform/physics/rigidbody.h"
#include "platform/render.h"
#include "platform/terrain.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace aisle::content {

namespace {

// The hangar spans x -9 .. 9 and z 0 .. 16, its doorway opens onto the yard at z 16, the yard
// runs to z 30. The player starts inside, facing the yard (+Z).
namespace ground {
constexpr float kHalfWidth = 9;
constexpr float kHangarEnd = 16;
constexpr float kYardEnd = 30;
constexpr float kDoorHalf = 2.5f;
constexpr float kWallHeight = 4;
constexpr Vec3 kPlayerStart{0, 0, 3};
constexpr float kPlanksTo = -2;      // the planked floor runs from the left wall to here
constexpr float kGrateDepth = 0.8f;  // the grate inside the doorway
constexpr HangarFront kFront{kHalfWidth, kHangarEnd, kDoorHalf, kWallHeight};
}  // namespace ground

namespace colour {
constexpr Color concrete{0.55f, 0.56f, 0.58f, 1};
constexpr Color planks{0.6f, 0.45f, 0.3f, 1};
constexpr Color grate{0.42f, 0.44f, 0.47f, 1};
constexpr Color wall{0.78f, 0.8f, 0.82f, 1};
constexpr Color fence{0.55f, 0.4f, 0.25f, 1};
constexpr Color rack{0.35f, 0.25f, 0.16f, 1};
constexpr Color steel{0.78f, 0.8f, 0.85f, 1};
constexpr Color grip{0.25f, 0.15f, 0.1f, 1};
constexpr Color shieldRed{0.75f, 0.2f, 0.18f, 1};
constexpr Color shieldBlue{0.2f, 0.35f, 0.7f, 1};
constexpr Color mat{0.2f, 0.3f, 0.5f, 1};
constexpr Color lever{0.9f, 0.75f, 0.1f, 1};
constexpr Color pad{0.95f, 0.55f, 0.16f, 0.9f};
}  // namespace colour

void buildHangar(Engine& e, SceneObject& root) {
    using namespace ground;
    SceneObject& hangar = e.createObject("Hangar", &root);
    const float midZ = kHangarEnd / 2;
    // The floor: concrete where the player starts, wooden planks on the armoury's side, a
    // metal grate along the doorway.
    const float inside = kHangarEnd - kGrateDepth, planks = kPlanksTo + kHalfWidth;
    madeOf(floorPiece(e, "Floor", &hangar, {(kPlanksTo + kHalfWidth) / 2, 0, inside / 2},
                      {kHalfWidth - kPlanksTo, 0.1f, inside}, colour::concrete, "floor"),
           "Concrete", "concrete_floor");
    madeOf(floorPiece(e, "Planks", &hangar, {-kHalfWidth + planks / 2, 0, inside / 2},
                      {planks, 0.1f, inside}, colour::planks, "wood"),
           "Wood_Planks", "wood_planks_oak");
    madeOf(floorPiece(e, "Grate", &hangar, {0, 0, inside + kGrateDepth / 2},
                      {2 * kHalfWidth, 0.1f, kGrateDepth}, colour::grate, "metal"),
           "Metal_Grate", "metal_grate_steel");
    solid(e, "Mat", &hangar, {3.5f, 0.005f, 5}, {4, 0.01f, 7}, colour::mat, "carpet", false);
    for (float side : {-1.f, 1.f})
        solid(e, side < 0 ? "WallLeft" : "WallRight", &hangar,
              {side * (kHalfWidth + 0.1f), kWallHeight / 2, midZ}, {0.2f, kWallHeight, kHangarEnd},
              colour::wall, "wall");
    solid(e, "BackWall", &hangar, {0, kWallHeight / 2, -0.1f}, {2 * kHalfWidth, kWallHeight, 0.2f},
          colour::wall, "wall");
    buildHangarFront(e, hangar, kFront);
    // A free-standing wall to practise against: a swing that meets it recoils.
    solid(e, "PracticeWall", &hangar, {-4, 1.25f, 11}, {4, 2.5f, 0.3f}, colour::wall, "wall");
}

// --- the yard ----------------------------------------------------------------------------------

// The yard's ground: a terrain from wall to fence, grass with a gravel path from the doorway past
// the lever to the far corner, and a sandy patch to the left where footprints show. It rises and
// falls a little (never more than a step), level with the hangar's floor at the doorway.
namespace yard {
constexpr float kHalfWidth = ground::kHalfWidth + 3;
constexpr float kDepth = ground::kYardEnd - ground::kHangarEnd;
constexpr float kBase = 0.3f;  // the terrain's heights start this far below the floor
constexpr int kSamples = 49;   // heights a side
constexpr int kCells = 48;     // weight-map cells a side
constexpr Vec3 kSandCentre{-4.5f, 0, 25};
constexpr float kSandRadius = 2.4f;
constexpr float kPathHalfWidth = 0.8f;
constexpr float kSoftEdge = 0.5f;  // where one layer fades into the next
// The path, corner by corner, and its branch to where the first sparring partner waits.
constexpr Vec3 kPath[] = {{0, 0, 16}, {0.2f, 0, 22}, {3.5f, 0, 25.5f}, {7.5f, 0, 28.5f}};
constexpr Vec3 kBranch[] = {{0.1f, 0, 19.5f}, {-2.5f, 0, 21}};
constexpr Vec3 kLever{0.4f, 0, 20};  // between its post and the spot to pull it from

float smoothstep(float from, float to, float v) {
    const float t = std::clamp((v - from) / (to - from), 0.f, 1.f);
    return t * t * (3 - 2 * t);
}

float apart(Vec3 p, Vec3 q) {
    const float dx = p.x - q.x, dz = p.z - q.z;
    return std::sqrt(dx * dx + dz * dz);
}

float toSegment(Vec3 p, Vec3 a, Vec3 b) {
    const float dx = b.x - a.x, dz = b.z - a.z;
    const float t =
        std::clamp(((p.x - a.x) * dx + (p.z - a.z) * dz) / (dx * dx + dz * dz), 0.f, 1.f);
    return apart(p, {a.x + t * dx, 0, a.z + t * dz});
}

// How much of the gravel path lies at a point: 1 on it, fading to 0 at its soft edge.
float gravel(Vec3 p) {
    float d = 1e9f;
    for (std::size_t i = 0; i + 1 < std::size(kPath); ++i)
        d = std::min(d, toSegment(p, kPath[i], kPath[i + 1]));
    d = std::min(d, toSegment(p, kBranch[0], kBranch[1]));
    return 1 - smoothstep(kPathHalfWidth, kPathHalfWidth + kSoftEdge, d);
}

float sand(Vec3 p) {
    return 1 - smoothstep(kSandRadius, kSandRadius + kSoftEdge, apart(p, kSandCentre));
}

// The ground's height above the hangar's floor: gentle swells, flat at the doorway and round
// the lever, flattened along the path.
float height(Vec3 p) {
    const float swell = 0.09f * std::sin(0.7f * p.x + 0.4f) * std::cos(0.45f * p.z) +
                        0.05f * std::sin(1.1f * p.x - 0.8f * p.z + 1.3f);
    const float fromDoor = smoothstep(0, 3, p.z - ground::kHangarEnd);
    const float fromLever = smoothstep(1, 2, apart(p, kLever));
    return swell * fromDoor * fromLever * (1 - 0.7f * gravel(p));
}

std::shared_ptr<TerrainData> makeGround() {
    auto data = std::make_shared<TerrainData>(
        Vec3{2 * kHalfWidth, 1, kDepth}, kSamples, kCells,
        std::vector<TerrainLayer>{{Texture{"Grass_Meadow", {0.36f, 0.55f, 0.3f, 1}}},
                                  {Texture{"Gravel_Path", {0.56f, 0.55f, 0.52f, 1}}},
                                  {Texture{"Sand_Yard", {0.87f, 0.77f, 0.53f, 1}}}});
    const float sampleX = 2 * kHalfWidth / (kSamples - 1), sampleZ = kDepth / (kSamples - 1);
    for (int r = 0; r < kSamples; ++r)
        for (int c = 0; c < kSamples; ++c) {
            const Vec3 p{-kHalfWidth + static_cast<float>(c) * sampleX, 0,
                         ground::kHangarEnd + static_cast<float>(r) * sampleZ};
            data->setHeight(c, r, kBase + height(p));
        }
    const float cellX = 2 * kHalfWidth / kCells, cellZ = kDepth / kCells;
    for (int r = 0; r < kCells; ++r)
        for (int c = 0; c < kCells; ++c) {
            const Vec3 p{-kHalfWidth + (static_cast<float>(c) + 0.5f) * cellX, 0,
                         ground::kHangarEnd + (static_cast<float>(r) + 0.5f) * cellZ};
            const float g = gravel(p), s = sand(p);
            const float weights[] = {std::max(0.f, 1 - g - s), g, s};
            data->setWeights(c, r, weights);
        }
    return data;
}
}  // namespace yard

// Where the yard's ground is at a point of it.
Vec3 onYard(Vec3 p) {
    return {p.x, yard::height(p), p.z};
}

void buildYard(Engine& e, SceneObject& root) {
    using namespace ground;
    SceneObject& area = e.createObject("Yard", &root);
    SceneObject& land = e.createObject("Ground", &area);
    land.setLocalPosition({-yard::kHalfWidth, -yard::kBase, kHangarEnd});
    land.add<TerrainCollider>();
    land.add<Terrain>().setTerrainData(yard::makeGround());
    const float midZ = (kYardEnd + kHangarEnd) / 2;
    for (float side : {-1.f, 1.f})
        solid(e, side < 0 ? "FenceLeft" : "FenceRight", &area,
              {side * yard::kHalfWidth, 0.6f, midZ}, {0.15f, 1.2f, yard::kDepth}, colour::fence,
              "wood");
    solid(e, "FenceEnd", &area, {0, 0.6f, kYardEnd}, {2 * yard::kHalfWidth, 1.2f, 0.15f},
          colour::fence, "wood");
}

// An item to pick up: tagged "Weapon", a solid body (its first collider) on a rigid body that can
// fall and come to rest, and a pick-up sphere around it. A weapon's blade has three parts
// (bottom, center, top along +Y from the grip), each a trigger box with a hit box.
struct ItemKind {
    const char* name;
    const char* handler;
    Vec3 at;
    Color color;
    float length;  // blade length, or the shield's diameter
    int damage;    // a weapon's full damage; 0 for a shield
    float defenseRate;
    bool destroyOnDrop;
    bool knockDown;  // every hit of it sends its target into a ragdoll
};

SceneObject& item(Engine& e, SceneObject* parent, const ItemKind& kind) {
    SceneObject& o = e.createObject(kind.name, parent);
    o.setTag("Weapon");
    o.setLocalPosition(kind.at);
    const bool shield = kind.damage == 0;
    if (shield) {
        o.add<MeshShape>(ShapeKind::Cylinder, Vec3{kind.length, 0.06f, kind.length}, kind.color,
                         "wood");
        o.add<BoxCollider>(Vec3{kind.length, 0.06f, kind.length});
    } else {
        o.add<MeshShape>(ShapeKind::Box, Vec3{0.05f, 0.25f, 0.05f}, colour::grip, "wood");
        o.add<BoxCollider>(Vec3{0.1f, kind.length + 0.25f, 0.05f}, Vec3{0, kind.length / 2, 0});
    }
    o.add<SphereCollider>(0.9f).isTrigger = true;
    o.add<Rigidbody>().mass = shield ? 4.f : 2.f;
    auto& collectable = o.add<CollectableMelee>();
    collectable.handler = kind.handler;
    collectable.destroyOnDrop = kind.destroyOnDrop;
    if (shield) {
        collectable.message = "Pick up Shield";
        o.add<MeleeShield>().defenseRate = kind.defenseRate;
        return o;
    }
    auto& weapon = o.add<MeleeWeapon>();
    weapon.damage.value = kind.damage;
    weapon.damage.activeRagdoll = kind.knockDown;
    const float part = kind.length / 3;
    const char* parts[] = {"Bottom", "Center", "Top"};
    Ref<BoxCollider>* slots[] = {&weapon.bottom, &weapon.center, &weapon.top};
    for (int i = 0; i < 3; ++i) {
        SceneObject& p = e.createObject(parts[i], &o);
        p.setLocalPosition({0, 0.125f + part * (static_cast<float>(i) + 0.5f), 0});
        p.add<MeshShape>(ShapeKind::Box, Vec3{0.08f, part, 0.02f}, kind.color, "metal");
        auto& box = p.add<BoxCollider>(Vec3{0.1f, part, 0.08f});
        box.isTrigger = true;
        p.add<HitBox>();
        *slots[i] = box.refAs<BoxCollider>();
    }
    return o;
}

// The handlers an item is taken in: weapons in the right hand, shields on the left forearm.
constexpr const char* kWeaponHandlers[] = {"handler@sword", "handler@axe"};
constexpr const char* kShieldHandlers[] = {"handler@shield", "handler@buckler"};

void buildRacks(Engine& e, SceneObject& root) {
    SceneObject& armoury = e.createObject("Armoury", &root);
    solid(e, "WeaponRack", &armoury, {-6, 0.6f, 4}, {0.4f, 1.2f, 2.4f}, colour::rack, "wood");
    // Lying on the floor beside the rack: a sword, and an axe heavy enough to knock a figure
    // down, which breaks when it is dropped; two shields, one absorbing only part of a hit.
    const ItemKind items[] = {
        {"Sword",
         kWeaponHandlers[0],
         {-5.4f, 0.05f, 3.4f},
         colour::steel,
         0.8f,
         25,
         0,
         false,
         false},
        {"Axe",
         kWeaponHandlers[1],
         {-5.4f, 0.05f, 4.6f},
         {0.6f, 0.6f, 0.62f, 1},
         0.6f,
         40,
         0,
         true,
         true},
        {"RoundShield",
         kShieldHandlers[0],
         {-3.5f, 0.05f, 3},
         colour::shieldRed,
         0.7f,
         0,
         100,
         false,
         false},
        {"Buckler",
         kShieldHandlers[1],
         {-3.5f, 0.05f, 5},
         colour::shieldBlue,
         0.45f,
         0,
         60,
         false,
         false},
    };
    // Scene roots: a dropped item is let go to the top of the scene, like every loose thing.
    for (const ItemKind& k : items) item(e, nullptr, k);
}

// The person graph with the blade swings opening the attack window.
GraphPtr fighterGraph(const FigureKit& kit) {
    auto g = makePersonGraph(kit.clips);
    for (const char* swing : {"Slash", "Backhand", "Chop", "Jab", "Cross", "Hook"})
        g->addHook(swing, [swing](SceneObject& f) -> Component& {
            auto& h = f.add<MeleeAttackBehaviour>();
            // The overhead chop strikes harder.
            if (std::string_view(swing) == "Chop") h.recoilLevel = Recoil_ID::medium;
            return h;
        });
    return g;
}

// The equipment manager with its handlers under the hand and the forearm.
void arm(Engine& e, SceneObject& figure) {
    Skeleton* skeleton = figure.get<Skeleton>();
    auto& manager = figure.add<MeleeEquipmentManager>();
    auto handler = [&](const char* name, HumanBone bone, Vec3 offset) {
        SceneObject& h = e.createObject(name, skeleton->bone(bone));
        h.setLocalPosition(offset);
        // The blade points ahead, a shield's face outwards.
        h.setRotation(figure.rotation() * Quat::euler(90, 0, 0));
        manager.weaponHandlers.push_back(h.ref());
    };
    for (const char* name : kWeaponHandlers) handler(name, HumanBone::RightHand, {0, -0.05f, 0});
    for (const char* name : kShieldHandlers)
        handler(name, HumanBone::LeftLowerArm, {-0.08f, -0.12f, 0});
}

// Fighters and dummies have a layer of their own: only walls (layer 0) make a blade recoil.
constexpr int kFigureLayer = 8;
void onFigureLayer(SceneObject& o) {
    o.setLayer(kFigureLayer);
    for (SceneObject* c : o.children()) onFigureLayer(*c);
}

// Every bone of a ragdoll reports its contacts to the figure's root.
void reportContacts(SceneObject& figure) {
    Skeleton* skeleton = figure.get<Skeleton>();
    for (std::size_t i = 0; i < kHumanBoneCount; ++i)
        if (SceneObject* bone = skeleton->bone(boneAt(i))) bone->add<CollisionMessage>();
}

// Breaks a figure's fall into a ragdoll and stands it up again; its parts report their landings.
void fallsAndGetsUp(SceneObject& figure) {
    figure.add<Ragdoll>();
    reportContacts(figure);
    onFigureLayer(figure);
}

Outfit dummyLook() {
    Outfit o;
    o.skin = {0.86f, 0.74f, 0.45f, 1};  // straw
    o.hair = o.skin;
    o.top = {0.7f, 0.55f, 0.35f, 1};  // sacking
    o.bottom = o.top;
    o.shoes = {0.35f, 0.25f, 0.16f, 1};
    o.hairStyle = HairStyle::Short;
    o.build = 1.15f;
    return o;
}

Outfit sparringLook(Color jacket) {
    Outfit o = passengerOutfit(7);
    o.top = jacket;
    o.bottom = {0.15f, 0.15f, 0.18f, 1};
    return o;
}

// A figure standing on a capsule on its own rigid body, the way the ragdoll takes it over. A
// scene root: its body parts report their contacts to the topmost object above them.
SceneObject& standingFigure(Engine& e, const std::string& name, Vec3 at, float turnDegrees,
                            const Outfit& look, const GraphPtr& graph) {
    SceneObject& f = e.createObject(name);
    f.setTag("Enemy");
    f.setLocalPosition(at);
    f.setLocalRotation(Quat::axisAngle({0, 1, 0}, turnDegrees * 3.14159265f / 180));
    Skeleton::build(f);
    f.add<FigureLook>().dress(look);
    f.add<AnimationController>().setGraph(graph);
    auto& body = f.add<Rigidbody>();
    body.mass = 70;
    body.freezeRotation = true;
    f.add<CapsuleCollider>(0.3f, 1.8f, Vec3{0, 0.9f, 0});
    return f;
}

// In a row to the right of where the player starts, facing her.
void buildDummies(Engine& e, const GraphPtr& graph) {
    for (int i = 0; i < 3; ++i) {
        SceneObject& d =
            standingFigure(e, "Dummy" + std::to_string(i + 1),
                           {3.5f, 0, 3 + 2.2f * static_cast<float>(i)}, -90, dummyLook(), graph);
        d.add<RagdollStandalone>();
        floatingHealthBar(e, d);
        fallsAndGetsUp(d);
    }
}

// Sparring partners: fighters with a sword in hand.
void buildOpponents(Engine& e, const GraphPtr& graph, int count) {
    // The second waits at the far end, looking along the fence, until someone comes to it.
    std::vector<std::tuple<std::string, Vec3, float>> at = {{"Opponent1", {-2.5f, 0, 21}, 180},
                                                            {"Opponent2", {7, 0, 29}, 90}};
    at.resize(static_cast<std::size_t>(std::min(count, 2)));
    // More (for measuring a crowded fight): in rows of five across the yard, facing the hangar.
    for (int i = 2; i < count; ++i)
        at.emplace_back("Opponent" + std::to_string(i + 1),
                        Vec3{-6 + 3 * static_cast<float>((i - 2) % 5), 0,
                             24 + 2.5f * static_cast<float>((i - 2) / 5)},
                        180.f);
    for (const auto& [name, where, turn] : at) {
        SceneObject& o = standingFigure(
            e, name, onYard(where), turn,
            sparringLook(name[8] == '1' ? colour::shieldRed : colour::shieldBlue), graph);
        arm(e, o);
        SceneObject* hand =
            o.get<Skeleton>()->bone(HumanBone::RightHand)->child(kWeaponHandlers[0]);
        // The second one's cudgel knocks whoever it strikes off their feet.
        const bool second = name == "Opponent2";
        SceneObject& weapon = item(e, hand,
                                   {second ? "Cudgel" : "Sword",
                                    kWeaponHandlers[0],
                                    {},
                                    colour::steel,
                                    0.8f,
                                    second ? 10 : 12,
                                    0,
                                    false,
                                    second});
        weapon.get<CollectableMelee>()->startUsing = true;
        // Their blades are for the player; close enough to strike before they swing.
        o.get<MeleeEquipmentManager>()->hitProperts->hitDamageTags = {"Player"};
        // Sparring partners: lighter blows and less health than a real fight.
        o.add<CharacterMotor>().maxHealth = 60;
        auto& ai = o.add<EnemyAI>();
        ai.attackReach = 1;
        ai.lowHealth = 0;  // a sparring partner never backs off
        floatingHealthBar(e, o);
        fallsAndGetsUp(o);
    }
}

// The yard's lever: stepping up to it offers to pull it.
void buildLever(Engine& e, SceneObject& root) {
    SceneObject& gate = e.createObject("Gate", &root);
    gate.setLocalPosition({0, onYard({0.8f, 0, 20}).y, 0});  // standing on the yard's ground
    solid(e, "Post", &gate, {0.8f, 0.6f, 20}, {0.2f, 1.2f, 0.2f}, colour::fence, "wood");
    SceneObject& lever = solid(e, "Lever", &gate, {0.8f, 1.3f, 20}, {0.08f, 0.5f, 0.08f},
                               colour::lever, "metal", false);
    SceneObject& spot = e.createObject("LeverSpot", &gate);
    spot.setTag("ActionTrigger");
    spot.setLocalPosition({0, 0, 20});
    spot.add<BoxCollider>(Vec3{1.2f, 2, 1.2f}, Vec3{0, 1, 0}).isTrigger = true;
    spot.add<MeshShape>(ShapeKind::Cylinder, Vec3{1, 0.01f, 1}, colour::pad, "glow");
    auto& action = spot.add<TriggerAction>();
    action.message = "Pull the lever";
    action.target = lever.ref();
}

// A scene root: the ragdoll's parts report to the topmost object.
void buildPlayer(Engine& e, const GraphPtr& graph, SceneObject& camera, SceneObject& prompt) {
    SceneObject& player = e.createObject("Player");
    player.setTag("Player");
    player.setLocalPosition(ground::kPlayerStart);
    Skeleton::build(player);
    player.add<FigureLook>().dress(attendantUniform());
    player.add<AnimationController>().setGraph(graph);
    arm(e, player);
    player.add<CharacterMotor>();
    auto& controller = player.add<PlayerController>();
    controller.camera = camera.ref();
    controller.promptLabel = prompt.ref();
    fallsAndGetsUp(player);
    camera.get<ThirdPersonCamera>()->target = player.ref();
}

SceneObject& buildCamera(Engine& e, SceneObject& root) {
    SceneObject& camera = e.createObject("Camera", &root);
    camera.setLocalPosition(ground::kPlayerStart + Vec3{0, 2.6f, -3.5f});
    camera.add<Camera>();
    // Its target, the player, is made after it (buildPlayer).
    auto& follow = camera.add<ThirdPersonCamera>();
    constexpr float kAimHeight = 1.1f;
    followFromBehind(follow, kAimHeight, 4, 2.6f - kAimHeight);
    // The controller asks for these while the player crouches or fights locked on: the view
    // drops with her, or comes in over her shoulder so the opponent stays framed beside her.
    auto list = std::make_shared<TPCameraListData>(*follow.CameraStateList);
    TPCameraState crouch = list->tpCameraStates.front();
    crouch.Name = "Crouch";
    crouch.height = crouch.cullingHeight = 0.75f;
    TPCameraState strafing = list->tpCameraStates.front();
    strafing.Name = "Strafing";
    strafing.defaultDistance = strafing.minDistance = strafing.maxDistance = 3.2f;
    strafing.right = 0.45f;
    list->tpCameraStates.push_back(std::move(crouch));
    list->tpCameraStates.push_back(std::move(strafing));
    follow.CameraStateList = std::move(list);
    return camera;
}

// The prompt label of what the player stands at, hidden while there is none.
// The pause button, the stick and the prompt on the HUD; the fighter's screen beside them (bars,
// touch buttons, the lock-on marker), its own prompt given up for the HUD's.
SceneObject& buildHud(Engine& e, SceneObject& root, TrainingGround& control, FightHud& fight) {
    SceneObject& hud = canvas(e, "HUD", 0, &root);
    button(hud, "Pause", "II", at::topLeft, {70, -60}, {96, 96}, palette::navy)
        .onClick.add(control, "pause");
    movementStick(hud);
    fight = buildFightHud(e, &root);
    const RectTransform& place = *fight.prompt->object().get<RectTransform>();
    Text& prompt =
        label(hud, "Prompt", "", at::bottom, place.anchoredPosition(), place.sizeDelta(), 32);
    prompt.object().add<Image>(palette::navyGlass).raycastTarget = false;
    prompt.raycastTarget = false;
    prompt.object().setActive(false);
    e.destroy(fight.prompt->object());
    fight.prompt = &prompt;
    return prompt.object();
}

// The camera's lock-on, its marker on the fighter's screen; fighters lie on their own layer, walls
// on the first.
void buildLockOn(SceneObject& camera, const FightHud& fight) {
    auto& lock = camera.add<LockOnTargetControl>();
    lock.aimImage = fight.aim->refAs<RectTransform>();
    lock.aimCanvas = fight.aimCanvas->refAs<Canvas>();
    lock.hideSprite = true;
    lock.targetLayers = 1u << kFigureLayer;
    lock.wallLayers = 1u;
}

void buildPauseScreen(Engine& e, SceneObject& root, TrainingGround& control) {
    SceneObject& top = canvas(e, "PauseCanvas", 10, &root);
    SceneObject& pause = cover(top, "PauseScreen", palette::shade);
    SceneObject& box = panel(pause, "Box", at::centre, {0, 0}, {520, 360}, palette::cream);
    label(box, "Title", "Paused", at::top, {0, -60}, {480, 70}, 48, palette::navy);
    button(box, "Resume", "Resume", at::centre, {0, 0}, {360, 88}, palette::good)
        .onClick.add(control, "resume");
    button(box, "MainMenu", "Main menu", at::centre, {0, -110}, {360, 88}, palette::navy)
        .onClick.add(control, "MainScene");
    pause.setActive(false);
    control.pausescreen = pause.ref();
}

}  // namespace

void buildTraining(Engine& e) {
    buildCrowdedTraining(e, 2);
}

void buildCrowdedTraining(Engine& e, int opponents) {
    SceneObject& root = e.createObject(std::string(scenes::Training));
    auto& control = root.add<TrainingGround>();
    const FigureKit kit = makeFigureKit();
    e.createObject("Light", &root).add<Light>();
    buildHangar(e, root);
    buildYard(e, root);
    const GraphPtr fighter = fighterGraph(kit);
    buildRacks(e, root);
    buildDummies(e, fighter);
    buildOpponents(e, fighter, opponents);
    buildLever(e, root);
    SceneObject& camera = buildCamera(e, root);
    FightHud fight;
    SceneObject& prompt = buildHud(e, root, control, fight);
    buildLockOn(camera, fight);
    buildPlayer(e, fighter, camera, prompt);
    // Everyone who walks here moves their legs as fast as their body goes, and steps on the same
    // grounds; the dummies stand.
    const StepSurfaces steps = trainingSteps(e);
    for (const char* walker : {"Player", "Opponent1", "Opponent2"}) {
        SceneObject* f = e.find(walker);
        if (!f) continue;
        if (!f->get<FigureMotion>()) f->add<FigureMotion>();
        giveFeet(*f, steps.fallback, steps.custom);
    }
    placeTrainingWorld(e, root, *e.findWithTag("Player"), *camera.get<ThirdPersonCamera>(),
                       ground::kFront);
    buildPauseScreen(e, root, control);
    auto& keys = root.add<PauseKeys>();
    keys.controller = control.ref();
    keys.pausescreen = control.pausescreen;
}

}  // namespace aisle::content
