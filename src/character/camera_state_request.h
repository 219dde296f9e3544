#pragma once
// What the player asks of the third-person camera: a named state and look point, set by camera
// triggers on the player controller, and how the camera should get there. The camera reads it
// each frame from whoever it follows through CameraStateSource.
#include <string>

namespace aisle {

class Engine;

struct CameraStateRequest {
    std::string customCameraState;
    std::string customCameraPoint;
    bool changeCameraState = false;  // false: the controller's own states apply
    bool smoothCameraState = false;
    bool keepDirection = false;  // the walk keeps its heading through the camera's change
    friend bool operator==(const CameraStateRequest&, const CameraStateRequest&) = default;
};

// The state the camera should be in now: the request while its change flag is set and the
// character is not strafing, else the controller's own "Strafing", "Crouch" or "Default",
// blended into.
struct CameraStateChoice {
    std::string state;
    std::string point;
    bool smooth = true;
    bool keepDirection = true;
    friend bool operator==(const CameraStateChoice&, const CameraStateChoice&) = default;
};
CameraStateChoice chooseCameraState(const CameraStateRequest& request, bool crouching,
                                    bool strafing);

// Implemented by the player controller; the camera asks it on the object it follows each frame.
class CameraStateSource {
  public:
    virtual CameraStateChoice cameraStateChoice() const = 0;

  protected:
    ~CameraStateSource() = default;
};

// Whoever takes the request a camera trigger writes: the fighting player's controller, or the
// walking attendant's CameraRequestHolder.
class CameraStateRequestTarget {
  public:
    virtual void requestCameraState(const CameraStateRequest& request) = 0;

  protected:
    ~CameraStateRequestTarget() = default;
};

// Traces `camera` {state, point} the first time it is told a choice and whenever it changes.
class CameraChoiceTrace {
  public:
    void note(Engine& engine, const CameraStateChoice& now);

  private:
    bool traced_ = false;
    CameraStateChoice last_;
};

}  // namespace aisle
