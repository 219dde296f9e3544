#pragma once
// SDL's mouse, touch, key and window events into the engine's Input. The mouse is pointer 0;
// each finger on the screen is a pointer of its own from the moment it lands until it lifts,
// numbered from kFirstFingerPointer up, the lowest free number first (one finger alone is always
// pointer 1), at most kMaxFingers at once (more are ignored until one lifts). So a thumb holds the
// stick while another presses buttons or drags, and what each started stays its own. Touches SDL
// makes up from the mouse are left out: the mouse is already pointer 0. Keys go by the
// Input's names, by their place on the keyboard (WASD stays WASD on any layout); Escape and
// the Android back key are both "escape". A window that loses focus, is minimised or hidden
// pauses the game through "applicationPause" (app_events.h), sent once per change.
//
// Game controllers (SDL's game-controller API) are opened as they are plugged in; each holds its
// buttons as its own source (its instance id). A, B, X, Y, the shoulders RB / LB, Start, Back and
// the stick clicks are buttons; the triggers press RT / LT past half-way (and let go below a
// third, so a trigger resting near the line does not chatter); the left stick moves, the right
// stick looks. Sticks nearer the centre than kStickDeadZone count as centred.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"

union SDL_Event;
struct SDL_Window;

namespace aisle {
class Engine;
class Input;
}  // namespace aisle

namespace aisle::sdl {

// The Input's name for an SDL scancode, empty for keys the game does not use.
std::string_view keyNameForScancode(int scancode);

// The Input's button name for an SDL game-controller button, empty for those the game ignores.
std::string_view buttonNameForPad(int sdlButton);
inline constexpr float kStickDeadZone = 0.2f;
inline constexpr float kTriggerPress = 0.5f, kTriggerRelease = 0.33f;

inline constexpr int kMousePointer = 0;
inline constexpr int kFirstFingerPointer = 1;
inline constexpr int kMaxFingers = 10;

class SdlInput {
  public:
    SdlInput(Engine& engine, SDL_Window* window);
    ~SdlInput();
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;
    // One SDL event, as it arrives; queued for the next frame.
    void handle(const SDL_Event& event);
    // Just before each engine frame: delivers a change of focus.
    void beforeFrame();
    bool minimised() const { return minimised_; }

  private:
    Vec2 fromWindow(float x, float y) const;  // window units, top-left origin
    Vec2 fromTouch(float x, float y) const;   // 0..1 of the window
    void setAway(bool away);
    void releaseEverything();
    struct Pad {
        void* controller = nullptr;  // SDL_GameController
        std::vector<std::string> held;
        float axes[6] = {};  // SDL's axis order, -1 .. 1 (triggers 0 .. 1)
        bool rt = false, lt = false;
    };
    void padButton(int id, std::string_view name, bool down);
    void padAxis(int id, int axis, float value);
    void releasePad(int id, Pad& pad);
    void sendSticks();

    Engine& engine_;
    SDL_Window* window_;
    Input* input_;
    struct Finger {
        std::int64_t touch = 0, finger = 0;  // SDL's device and finger ids
        int pointer = 0;
        Vec2 at;
    };
    void fingerEvent(const SDL_Event& e);
    std::vector<Finger> fingers_;  // on the screen now, in the order they landed
    bool mouseDown_ = false;
    Vec2 mouseAt_;
    bool away_ = false;      // what the game was last told
    bool wantAway_ = false;  // what the window says now
    bool wentAway_ = false;  // away at some moment since the last frame
    bool focused_ = true, minimised_ = false, hidden_ = false, background_ = false;
    std::uint8_t heldKeys_[512] = {};
    std::map<int, Pad> pads_;  // by instance id
};

}  // namespace aisle::sdl
