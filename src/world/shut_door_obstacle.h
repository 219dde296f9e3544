#pragma once
// A shut door is a wall to whoever finds their way across the walkable area: this keeps the
// NavObstacle on its own object on while `door` is shut (neither opening, open nor closing),
// covering the doorway where the shut leaf stands. The door's own obstacle takes over from the
// start of an opening, where the leaf swings. It sits beside the door, not below it: the door
// takes the first obstacle below itself as its own.
#include "platform/component.h"
#include "platform/handle.h"

namespace aisle {

class NavObstacle;
class SimpleDoor;

class ShutDoorObstacle : public Component {
  public:
    static constexpr unsigned kPhases = kUpdate;
    Ref<SimpleDoor> door;

  protected:
    void start() override;
    void update() override;

  private:
    Ref<NavObstacle> obstacle_;
};

}  // namespace aisle
