#pragma once
// A hinged door that swings open, away from whoever comes, when a character with one of its tags
// stands in front of it or behind it, and swings shut a while after they have gone. It sits on
// an object with a trigger volume round the doorway; the leaf hangs from `pivot`, turned about
// its vertical axis. While it is opening, open or closing, a navigation obstacle under it (if
// there is one) carves the doorway out of the walkable area.
//
// It creaks as it starts to swing, either way, through an audio source of its own at the doorway
// (the default group: "Effects"), when the game has the creak: a bare engine's door is silent.
//
// One opening and one closing sequence at most run at a time: the volume reports every physics
// step, and each further sequence would move the leaf again in the same frame.
//
// A leave only closes an open door, so someone passing through quicker than the leaf swings
// would leave it open for good: a door that finishes opening with none of its tags left in the
// volume starts closing by itself.
#include <string>
#include <utility>
#include <vector>

#include "platform/component.h"
#include "platform/handle.h"
#include "platform/math.h"
#include "platform/physics/physics_reports.h"
#include "platform/reports.h"
#include "platform/task.h"
#include "world/world_sounds.h"

namespace aisle {

class AudioSource;
class NavObstacle;

class SimpleDoor : public Component, public TakesReports<PhysicsReports> {
  public:
    ObjectRef pivot;
    bool autoOpen = true;
    bool autoClose = true;
    float angleOfOpen = 90;    // degrees
    float angleToInvert = 30;  // degrees
    float speedClose = 2;      // hundreds of degrees per second
    float speedOpen = 2;
    float timeToClose = 1;  // seconds
    std::vector<std::string> tagsToOpen{"Player"};
    bool isOpen = false;
    bool isInTransition = false;
    bool stop = false;
    Ref<NavObstacle> navMeshObstacle;
    std::string creakSound{sounds::DoorCreak};

    float angle() const { return currentAngle.y; }
    static void bind(Ops<SimpleDoor>& ops);

    void onTriggerEnter(SceneObject& other) override;
    void onTriggerStay(SceneObject& other) override;
    void onTriggerExit(SceneObject& other) override;

  protected:
    void start() override;

  private:
    bool operatedBy(const SceneObject& o) const;
    Task opening();
    Task closing();
    void turn();
    void setObstacle(bool on);
    void traceReached();
    void creak();
    bool anyoneIn();
    void closeWhenLeft();

    Vec3 currentAngle{};
    bool invertAngle = false;
    bool openingRuns_ = false, closingRuns_ = false;
    Ref<AudioSource> creaker_;
    std::vector<std::pair<ObjectRef, int>> inside_;  // who is in the volume: colliders per object
};

}  // namespace aisle
