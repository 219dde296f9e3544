#pragma once
// A hinged door as the scenes hang one in a doorway: a SimpleDoor on an object at the doorway's
// middle (its forward is the door's front), a trigger volume round the doorway, and a leaf on a
// pivot at one jamb that swings away from whoever comes, solid (a kinematic body, so it pushes
// rather than passes through) and, where agents find their way, carving the walkable area where
// it swings. A shut door is then a wall to them: a ShutDoorObstacle beside the door covers the
// doorway while it is shut.
#include <string>
#include <vector>

#include "platform/math.h"
#include "platform/ui/graphic.h"

namespace aisle {
class Engine;
class SceneObject;
class SimpleDoor;
}  // namespace aisle

namespace aisle::content {

struct DoorPlan {
    std::string name;
    Vec3 at;             // the doorway's middle on the floor
    float turn = 0;      // degrees about the vertical: 0 faces +Z
    float width = 0.9f;  // the leaf
    float offset = 0;    // the shut leaf's middle, along the door's local X (one of a pair: off it)
    float volumeWidth = 0;  // across the volume; 0: the leaf's width and a margin each side
    float height = 2;
    float thickness = 0.05f;
    float reach = 2;      // how far in front of and behind the doorway the volume reaches
    float margin = 0.4f;  // how far past the jambs it reaches
    Color color{0.8f, 0.8f, 0.8f, 1};
    std::string material = "wood";
    std::vector<std::string> tagsToOpen{"Player"};
    bool navigation = false;  // obstacles for agents
    int leafLayer = 0;
    Color glass{0, 0, 0, 0};  // a window in the leaf's upper half, when not fully clear
};

// The door's object (carrying the SimpleDoor); its leaf's hinge is at the leaf's local -X end.
SimpleDoor& hingedDoor(Engine& e, SceneObject* parent, const DoorPlan& plan);

}  // namespace aisle::content
