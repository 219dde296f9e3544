/*
 * Dresses, builds and animates the cabin's people. An outfit is either the fixed uniform or a set
 * of draws from a seeded generator, and a figure is put together in a set order: skeleton, then
 * look, then a controller running a graph. Attendants and seated passengers take their graphs from
 * one kit, so the kit is made before them, while the people room gives each figure a small graph
 * of its own. Foot triggers hang on the bones, so they can only be added once the skeleton exists.
 */
#include "content/figures.h"

#include <array>

#include "character/figure_graphs.h"
#include "platform/anim/animation_controller.h"
#include "platform/anim/skeleton.h"
#include "platform/assets.h"
#include "platform/engine.h"
#include "platform/physics/colliders.h"
#include "platform/physics/rigidbody.h"
#include "platform/random.h"
#include "platform/render.h"
#include "world/audio_surface.h"
#include "world/foot_step_from_texture.h"
#include "world/foot_step_trigger.h"

namespace aisle::content {

namespace {

// Entries are picked by position, here and in the tables below: reordering or resizing one changes
// how existing seeds dress, and the uniform takes entry 1 of this one.
constexpr std::array<Color, 6> kSkins{{{0.98f, 0.84f, 0.72f, 1},
                                       {0.93f, 0.75f, 0.6f, 1},
                                       {0.82f, 0.62f, 0.45f, 1},
                                       {0.66f, 0.46f, 0.31f, 1},
                                       {0.48f, 0.32f, 0.2f, 1},
                                       {0.36f, 0.24f, 0.16f, 1}}};
// Entries 3 and 5 also decide the face in passengerFace, and entry 1 is the uniform's hair, so
// moving them changes more than the random draws.
constexpr std::array<Color, 6> kHair{{{0.1f, 0.08f, 0.07f, 1},
                                      {0.3f, 0.19f, 0.1f, 1},
                                      {0.55f, 0.36f, 0.18f, 1},
                                      {0.85f, 0.7f, 0.4f, 1},
                                      {0.62f, 0.25f, 0.12f, 1},
                                      {0.72f, 0.72f, 0.72f, 1}}};
constexpr std::array<Color, 10> kTops{{{0.85f, 0.3f, 0.3f, 1},
                                       {0.3f, 0.65f, 0.4f, 1},
                                       {0.95f, 0.8f, 0.3f, 1},
                                       {0.55f, 0.4f, 0.75f, 1},
                                       {0.35f, 0.55f, 0.8f, 1},
                                       {0.95f, 0.55f, 0.25f, 1},
                                       {0.2f, 0.6f, 0.65f, 1},
                                       {0.92f, 0.92f, 0.9f, 1},
                                       {0.85f, 0.45f, 0.6f, 1},
                                       {0.4f, 0.42f, 0.45f, 1}}};
constexpr std::array<Color, 6> kBottoms{{{0.18f, 0.22f, 0.35f, 1},
                                         {0.25f, 0.25f, 0.27f, 1},
                                         {0.45f, 0.38f, 0.28f, 1},
                                         {0.12f, 0.12f, 0.14f, 1},
                                         {0.3f, 0.4f, 0.6f, 1},
                                         {0.55f, 0.5f, 0.42f, 1}}};
constexpr std::array<Color, 4> kShoes{{{0.12f, 0.1f, 0.1f, 1},
                                       {0.35f, 0.22f, 0.12f, 1},
                                       {0.9f, 0.9f, 0.9f, 1},
                                       {0.2f, 0.25f, 0.4f, 1}}};

// Takes exactly one draw from `r`. The upper bound passed to range is N itself, so this relies on
// range leaving it out: for six entries the index runs from 0 to 5.
template <std::size_t N>
Color pick(Random& r, const std::array<Color, N>& from) {
    return from[static_cast<std::size_t>(r.range(0, static_cast<int>(N)))];
}

}  // namespace

// The first match wins, so hair colour outranks cut and clothes: grey hair with a bald head and a
// skirt gives FaceOlderMan, because the skirt is not looked at by then. The colour tests are exact
// comparisons, which work because passengerOutfit copies the table entries unchanged.
const char* passengerFace(const Outfit& o) {
    const bool grey = o.hair == kHair[5], blond = o.hair == kHair[3];
    const bool longHair = o.hairStyle == HairStyle::Long || o.hairStyle == HairStyle::Bun;
    if (grey) return longHair ? "FaceOlderWoman" : "FaceOlderMan";
    if (blond) return "FaceBlond";
    if (o.hairStyle == HairStyle::Bald) return "FaceBearded";
    if (longHair || o.skirt) return "FaceWoman";
    return "FaceMan";
}

// The names must match the strings passengerFace returns, letter for letter; each picture is a
// single Unicode code point.
void registerFaces(Assets& assets) {
    assets.pictures.add("FaceOlderWoman", {0x1F475});
    assets.pictures.add("FaceOlderMan", {0x1F474});
    assets.pictures.add("FaceBlond", {0x1F471});
    assets.pictures.add("FaceBearded", {0x1F9D4});
    assets.pictures.add("FaceWoman", {0x1F469});
    assets.pictures.add("FaceMan", {0x1F468});
}

FigureKit makeFigureKit() {
    FigureKit kit;
    kit.clips = makeHumanoidClips();
    kit.person = makePersonGraph(kit.clips);
    kit.passenger = makePassengerGraph(kit.clips);
    return kit;
}

Outfit attendantUniform() {
    Outfit o;
    o.skin = kSkins[1];
    o.hair = kHair[1];
    o.top = {0.1f, 0.2f, 0.45f, 1};  // the airline's navy
    o.bottom = {0.1f, 0.2f, 0.45f, 1};
    o.shoes = {0.08f, 0.08f, 0.1f, 1};
    o.hairStyle = HairStyle::Bun;
    o.skirt = true;
    o.cap = true;
    o.accent = {0.85f, 0.15f, 0.2f, 1};  // red scarf
    return o;
}

// The draws come from one generator in sequence, so adding, removing or swapping one changes
// everything drawn after it. The serve panel calls this again with the seat's seed to find the
// face, so the result must depend on nothing but the seed. Short sleeves come up for one value in
// three, a skirt for one in five.
Outfit passengerOutfit(std::uint64_t seed) {
    Random r(seed);
    Outfit o;
    o.skin = pick(r, kSkins);
    o.hair = pick(r, kHair);
    o.top = pick(r, kTops);
    o.bottom = pick(r, kBottoms);
    o.shoes = pick(r, kShoes);
    o.hairStyle = static_cast<HairStyle>(r.range(0, 4));
    o.shortSleeves = r.range(0, 3) == 0;
    o.skirt = r.range(0, 5) == 0;
    o.build = r.range(0.9f, 1.2f);
    return o;
}

void makeAttendant(SceneObject& object, const FigureKit& kit) {
    Skeleton::build(object);
    object.add<FigureLook>().dress(attendantUniform());
    object.add<AnimationController>().setGraph(kit.person);
    object.add<FigureMotion>();
}

SceneObject& seatPassenger(Engine& e, SceneObject& seat, const FigureKit& kit, std::uint64_t seed) {
    SceneObject& figure = e.createObject("Figure", &seat);
    // Seats face the front of the cabin (-Z); the hips sit back against the backrest.
    figure.setLocalPosition({0, 0, 0.08f});
    // Half a turn about the vertical, in radians, brings a figure that faces +Z round to -Z.
    figure.setLocalRotation(Quat::axisAngle({0, 1, 0}, 3.14159265f));
    // The size has a generator of its own, so it takes no draw from the outfit's sequence. The
    // same scale goes to the skeleton and the look, which keeps body and bones in proportion.
    const float scale = Random(seed ^ 0x5eedULL).range(0.94f, 1.04f);
    Skeleton::build(figure, scale);
    figure.add<FigureLook>().dress(passengerOutfit(seed), scale);
    figure.add<AnimationController>().setGraph(kit.passenger);
    return figure;
}

// Without a skeleton the chooser is still added and given its surfaces, but no foot triggers are
// made; a single missing foot bone is skipped in the same way.
FootStepFromTexture& giveFeet(SceneObject& figure, std::shared_ptr<AudioSurface> defaultSurface,
                              std::vector<std::shared_ptr<AudioSurface>> customSurfaces) {
    auto& chooser = figure.add<FootStepFromTexture>();
    chooser.defaultSurface = std::move(defaultSurface);
    chooser.customSurfaces = std::move(customSurfaces);
    const Skeleton* skeleton = figure.get<Skeleton>();
    const float scale = skeleton ? skeleton->scale() : 1;
    for (HumanBone b : {HumanBone::LeftFoot, HumanBone::RightFoot}) {
        SceneObject* foot = skeleton ? skeleton->bone(b) : nullptr;
        if (!foot) continue;
        // The sole, from heel to toes, reaching a centimetre into the floor while the foot is
        // planted flat (the ankle is 7 cm up) and clear of it once the foot lifts.
        foot->add<Rigidbody>().isKinematic = true;
        // At scale 1 the box spans 8 cm to 2 cm below the ankle, so with the ankle 7 cm up its
        // underside is at -1 cm. Lengthwise it runs from 7 cm behind the ankle to 15 cm ahead.
        // Size and offset both scale, so the fit holds for other statures.
        foot->add<BoxCollider>(Vec3{0.09f, 0.06f, 0.22f} * scale, Vec3{0, -0.05f, 0.04f} * scale)
            .isTrigger = true;
        auto& trigger = foot->add<FootStepTrigger>();
        (b == HumanBone::LeftFoot ? chooser.leftFootTrigger : chooser.rightFootTrigger) =
            trigger.refAs<FootStepTrigger>();
    }
    return chooser;
}

// Makes its own clips rather than a whole kit, since the shared graphs are not needed here.
void buildPeople(Engine& e) {
    const HumanoidClips clips = makeHumanoidClips();
    SceneObject& root = e.createObject(kPeopleScene);
    SceneObject& floor = e.createObject("Floor", &root);
    floor.setLocalPosition({0, -0.05f, 3});
    floor.add<MeshShape>(ShapeKind::Box, Vec3{12, 0.1f, 9}, Color{0.36f, 0.38f, 0.46f, 1}, "floor");
    e.createObject("Light", &root).add<Light>();
    SceneObject& camera = e.createObject("Camera", &root);
    camera.setLocalPosition({0, 4.2f, -5.2f});
    camera.setLocalRotation(Quat::euler(30, 0, 0));
    camera.add<Camera>();
    // Seven to a row, facing the camera; every clip loops so each can be watched.
    const std::vector<ClipPtr> all = clips.all();
    constexpr int kColumns = 7;
    for (std::size_t i = 0; i < all.size(); ++i) {
        // Clip 9, for example, lands in column 2 of row 1, at x = -1.4 and z = 1.9; subtracting 3
        // centres the seven columns on x = 0.
        const int col = static_cast<int>(i) % kColumns, row = static_cast<int>(i) / kColumns;
        SceneObject& f = e.createObject(all[i]->name, &root);
        f.setLocalPosition(
            {(static_cast<float>(col) - 3) * 1.4f, 0, static_cast<float>(row) * 1.9f});
        f.setLocalRotation(Quat::axisAngle({0, 1, 0}, 3.14159265f));
        Skeleton::build(f);
        // Every third figure, starting with the first, wears the uniform; the others use their
        // index as the seed, so the room looks the same each time it is built.
        f.add<FigureLook>().dress(i % 3 == 0 ? attendantUniform() : passengerOutfit(i));
        auto g = std::make_shared<AnimationGraph>();
        g->addState(all[i]->name, all[i]);
        f.add<AnimationController>().setGraph(g);
    }
}

}  // namespace aisle::content
