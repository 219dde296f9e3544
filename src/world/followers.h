#pragma once
// Small components that keep an object tied to a target every frame: `cameraFollow` eases it
// towards the target's position plus an offset (in scaled time, so a pause holds it), `LookAt`
// turns it about the vertical axis to face the target. `csAnimationPlay` does nothing; scenes
// carry it.
#include "platform/component.h"
#include "platform/handle.h"
#include "platform/math.h"

namespace aisle {

class cameraFollow : public Component {
  public:
    static constexpr unsigned kPhases = kUpdate;
    ObjectRef target;
    float smoothSpeed = 0.125f;  // per second
    Vec3 offset{};               // in world space

    static void bind(Ops<cameraFollow>& ops);

  protected:
    void update() override;
};

class LookAt : public Component {
  public:
    static constexpr unsigned kPhases = kUpdate;
    ObjectRef Target;

  protected:
    void update() override;
};

class csAnimationPlay : public Component {
  public:
    static constexpr unsigned kPhases = kUpdate;

  protected:
    void update() override {}
};

}  // namespace aisle
