#pragma once
// The people of the cabin as figures: the attendant in uniform and seated passengers, each
// dressed from its own seed, animated by the shared graphs.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "character/humanoid_clips.h"
#include "platform/anim/animation_graph.h"
#include "platform/anim/figure_look.h"

namespace aisle {
struct Assets;
class AudioSurface;
class Engine;
class FootStepFromTexture;
class SceneObject;
}  // namespace aisle

namespace aisle::content {

// Made once per scene build and shared by every figure in it.
struct FigureKit {
    HumanoidClips clips;
    GraphPtr person, passenger;
};
FigureKit makeFigureKit();

Outfit attendantUniform();
// Skin, hair, clothes and cut drawn from the seed: the same seed, the same person.
Outfit passengerOutfit(std::uint64_t seed);

// The face the serve panel shows for a passenger dressed so: the registered picture's name.
const char* passengerFace(const Outfit& outfit);
// Registers the faces passengerFace names.
void registerFaces(Assets& assets);

// Makes `object` a walking person (skeleton, look, controller fed by its body's speed).
void makeAttendant(SceneObject& object, const FigureKit& kit);
// A seated passenger under `seat` facing the front of the cabin: the child "Figure".
SceneObject& seatPassenger(Engine& e, SceneObject& seat, const FigureKit& kit, std::uint64_t seed);

// Feet that step on what they touch: under each foot bone of `figure` a small trigger volume
// (on a kinematic body of its own, so it follows the animated bone) with a FootStepTrigger, and
// on the figure the step chooser with its surfaces. Add it after the figure's own body
// (PlayerBody, CharacterMotor): the feet then ignore the colliders that body brings at start.
FootStepFromTexture& giveFeet(SceneObject& figure, std::shared_ptr<AudioSurface> defaultSurface,
                              std::vector<std::shared_ptr<AudioSurface>> customSurfaces);

// A room of people, each looping one clip of the set (by hand: --start-scene People).
inline constexpr const char* kPeopleScene = "People";
void buildPeople(Engine& e);

}  // namespace aisle::content
