/*
 * Translates SDL events into the game's Input: handle takes them one by one, and beforeFrame then
 * tells the application whether to pause. The class remembers what is held (mouse button, fingers,
 * keys, each pad's buttons), so that a repeated press or a stray release is dropped and everything
 * can be let go when the window goes away. Input may be absent, in which case this state is still
 * kept but nothing is sent. Positions are passed on in drawable pixels from the bottom left.
 */
#include "platform/sdl/sdl_input.h"

#include <SDL.h>

#include <algorithm>
#include <utility>

#include "platform/app_events.h"
#include "platform/engine.h"
#include "platform/input.h"

namespace aisle::sdl {

// Several keys may share a name, such as the two shifts or return and the keypad's enter. An
// unknown key gives an empty name, which handle drops.
std::string_view keyNameForScancode(int sc) {
    static constexpr std::string_view letters[26] = {"a", "b", "c", "d", "e", "f", "g", "h", "i",
                                                     "j", "k", "l", "m", "n", "o", "p", "q", "r",
                                                     "s", "t", "u", "v", "w", "x", "y", "z"};
    // SDL numbers the digit keys 1 to 9 and then 0, so SDL_SCANCODE_0 is at offset 9 and "0" comes
    // last.
    static constexpr std::string_view digits[10] = {"1", "2", "3", "4", "5",
                                                    "6", "7", "8", "9", "0"};
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return letters[sc - SDL_SCANCODE_A];
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_0) return digits[sc - SDL_SCANCODE_1];
    switch (sc) {
        case SDL_SCANCODE_LEFT:
            return "left";
        case SDL_SCANCODE_RIGHT:
            return "right";
        case SDL_SCANCODE_UP:
            return "up";
        case SDL_SCANCODE_DOWN:
            return "down";
        case SDL_SCANCODE_SPACE:
            return "space";
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER:
            return "return";
        case SDL_SCANCODE_ESCAPE:
        case SDL_SCANCODE_AC_BACK:
            return "escape";  // the phone's back key means the same
        case SDL_SCANCODE_TAB:
            return "tab";
        case SDL_SCANCODE_BACKSPACE:
            return "backspace";
        case SDL_SCANCODE_DELETE:
            return "delete";
        case SDL_SCANCODE_LSHIFT:
        case SDL_SCANCODE_RSHIFT:
            return "shift";
        case SDL_SCANCODE_LCTRL:
        case SDL_SCANCODE_RCTRL:
            return "ctrl";
        case SDL_SCANCODE_LALT:
        case SDL_SCANCODE_RALT:
            return "alt";
        default:
            return {};
    }
}

// The triggers are missing because SDL reports them as axes; padAxis makes "RT" and "LT" from
// those. Other buttons, the d-pad among them, give an empty name, which padButton ignores.
std::string_view buttonNameForPad(int b) {
    switch (b) {
        case SDL_CONTROLLER_BUTTON_A:
            return "A";
        case SDL_CONTROLLER_BUTTON_B:
            return "B";
        case SDL_CONTROLLER_BUTTON_X:
            return "X";
        case SDL_CONTROLLER_BUTTON_Y:
            return "Y";
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return "RB";
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            return "LB";
        case SDL_CONTROLLER_BUTTON_LEFTSTICK:
            return "LeftStickClick";
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
            return "RightStickClick";
        case SDL_CONTROLLER_BUTTON_START:
            return "Start";
        case SDL_CONTROLLER_BUTTON_BACK:
            return "Back";
        default:
            return {};
    }
}

SdlInput::SdlInput(Engine& engine, SDL_Window* window)
    : engine_(engine), window_(window), input_(engine.subsystem<Input>()) {
    // Pads already plugged in come as SDL_CONTROLLERDEVICEADDED once the subsystem is up.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        engine_.log().warning(std::string("no game controllers: ") + SDL_GetError());
}

// The controllers are closed while their subsystem is still up, since quitting it would leave the
// handles dangling.
SdlInput::~SdlInput() {
    for (auto& [id, pad] : pads_)
        if (pad.controller)
            SDL_GameControllerClose(static_cast<SDL_GameController*>(pad.controller));
    pads_.clear();
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// The one place where a pad's buttons, real ones and triggers alike, change state. The pad must be
// in pads_, so a release has to come before its entry is erased.
void SdlInput::padButton(int id, std::string_view name, bool down) {
    auto it = pads_.find(id);
    if (it == pads_.end() || name.empty()) return;
    std::vector<std::string>& held = it->second.held;
    const auto at = std::find(held.begin(), held.end(), name);
    // Already in the wanted state: a second press or a release without a press sends nothing,
    // which keeps presses and releases in pairs.
    if (down == (at != held.end())) return;
    if (down) {
        held.emplace_back(name);
        if (input_) input_->pressButton(name, id);
    } else {
        held.erase(at);
        if (input_) input_->releaseButton(name, id);
    }
}

// The value runs from -1 to 1 for a stick and from 0 to 1 for a trigger. A trigger becomes a
// button press, while a stick movement sends the sticks of all pads anew.
void SdlInput::padAxis(int id, int axis, float value) {
    auto it = pads_.find(id);
    if (it == pads_.end() || axis < 0 || axis >= 6) return;
    Pad& pad = it->second;
    pad.axes[axis] = value;
    if (axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT || axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT) {
        bool& on = axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT ? pad.rt : pad.lt;
        // Two thresholds keep a trigger resting near one of them from chattering: it turns on at
        // kTriggerPress or above, and once on stays so until the value is down to kTriggerRelease
        // or below.
        const bool now = on ? value > kTriggerRelease : value >= kTriggerPress;
        if (now != on) {
            on = now;
            padButton(id, axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT ? "RT" : "LT", now);
        }
        return;
    }
    sendSticks();
}

void SdlInput::sendSticks() {
    // Every pad's sticks together; SDL's y grows downwards, the game's upwards.
    auto stick = [](float x, float y) {
        const Vec2 v{x, -y};
        // The dead zone is applied to the stick's length, not to each axis, and to each pad before
        // the sum, so small drifts of several idle pads cannot add up to a movement.
        return v.length() < kStickDeadZone ? Vec2{} : v;
    };
    Vec2 left, right;
    for (const auto& [id, pad] : pads_) {
        left =
            left + stick(pad.axes[SDL_CONTROLLER_AXIS_LEFTX], pad.axes[SDL_CONTROLLER_AXIS_LEFTY]);
        right = right +
                stick(pad.axes[SDL_CONTROLLER_AXIS_RIGHTX], pad.axes[SDL_CONTROLLER_AXIS_RIGHTY]);
    }
    // The sum is not limited here: two pads pushed fully right give x = 2.
    if (input_) input_->setPadSticks(left, right);
}

// Lets go of everything one pad holds. The entry must still be in pads_, because padButton looks
// it up by id.
void SdlInput::releasePad(int id, Pad& pad) {
    // A copy, because padButton erases from pad.held while the loop runs.
    const std::vector<std::string> held = pad.held;
    for (const std::string& name : held) padButton(id, name, false);
    // With the trigger flags cleared, a trigger still pulled presses again at its next axis event
    // at or above kTriggerPress.
    pad.rt = pad.lt = false;
    for (float& a : pad.axes) a = 0;
    sendSticks();
}

// Mouse events come in window units, which on a high-density display are larger than pixels. With
// a window of 800 by 600 and a drawable of 1600 by 1200, (100, 50) becomes (200, 1100). A window
// with no size uses a scale of 1 instead of dividing by zero.
Vec2 SdlInput::fromWindow(float x, float y) const {
    int ww = 0, wh = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GL_GetDrawableSize(window_, &dw, &dh);
    const float kx = ww > 0 ? float(dw) / float(ww) : 1.f;
    const float ky = wh > 0 ? float(dh) / float(wh) : 1.f;
    return {x * kx, float(dh) - y * ky};  // the UI counts from the bottom left
}

// Touch positions are fractions already, so only the drawable size is needed: (0.25, 0.25) on 1600
// by 1200 is (400, 900).
Vec2 SdlInput::fromTouch(float x, float y) const {
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(window_, &dw, &dh);
    return {x * float(dw), (1 - y) * float(dh)};
}

// Gives each finger on the screen a pointer number that it keeps until it lifts. A finger is known
// by touch device and finger id together, since two devices may use the same id.
void SdlInput::fingerEvent(const SDL_Event& e) {
    const SDL_TouchFingerEvent& t = e.tfinger;
    // SDL can make touch events out of mouse ones; the mouse cases in handle have already dealt
    // with those.
    if (t.touchId == SDL_MOUSE_TOUCHID) return;
    const auto touch = static_cast<std::int64_t>(t.touchId);
    const auto finger = static_cast<std::int64_t>(t.fingerId);
    auto it = std::find_if(fingers_.begin(), fingers_.end(),
                           [&](const Finger& f) { return f.touch == touch && f.finger == finger; });
    const Vec2 at = fromTouch(t.x, t.y);
    if (e.type == SDL_FINGERDOWN) {
        if (it == fingers_.end()) {
            // Takes the lowest free number: with three fingers down, lifting the second frees its
            // number for the next one to land. When all kMaxFingers are in use, the new finger is
            // ignored until it lifts.
            int pointer = kFirstFingerPointer;
            while (std::any_of(fingers_.begin(), fingers_.end(),
                               [&](const Finger& f) { return f.pointer == pointer; }))
                ++pointer;
            if (pointer >= kFirstFingerPointer + kMaxFingers) return;
            fingers_.push_back({touch, finger, pointer, at});
            // push_back may move the storage, so the iterator is taken again.
            it = fingers_.end() - 1;
        }
        // A finger landing again without having lifted starts afresh (its lost release).
        it->at = at;
        if (input_) input_->pointerDown(at, it->pointer);
        return;
    }
    if (it == fingers_.end()) return;  // one we never took (one too many)
    it->at = at;
    // Kept aside because a lift erases the entry before the pointer number is used.
    const int pointer = it->pointer;
    if (e.type == SDL_FINGERUP) fingers_.erase(it);
    if (!input_) return;
    if (e.type == SDL_FINGERUP) {
        input_->pointerUp(at, pointer);
    } else {
        input_->pointerMove(at, pointer);
    }
}

void SdlInput::handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
            // SDL also sends mouse events made from touches; taking them would count each finger
            // twice, as a finger and as the mouse.
            if (e.button.button != SDL_BUTTON_LEFT || e.button.which == SDL_TOUCH_MOUSEID) break;
            mouseDown_ = true;
            mouseAt_ = fromWindow(float(e.button.x), float(e.button.y));
            if (input_) input_->pointerDown(mouseAt_, kMousePointer);
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            mouseAt_ = fromWindow(float(e.motion.x), float(e.motion.y));
            if (input_) input_->pointerMove(mouseAt_, kMousePointer);
            break;
        case SDL_MOUSEBUTTONUP:
            // Without the mouseDown_ test, a button let go after releaseEverything has run would
            // send a second pointerUp.
            if (e.button.button != SDL_BUTTON_LEFT || e.button.which == SDL_TOUCH_MOUSEID ||
                !mouseDown_)
                break;
            mouseDown_ = false;
            mouseAt_ = fromWindow(float(e.button.x), float(e.button.y));
            if (input_) input_->pointerUp(mouseAt_, kMousePointer);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            fingerEvent(e);
            break;
        case SDL_CONTROLLERDEVICEADDED: {
            // For an added pad, which is a device index; the later events carry the instance id,
            // so that is what keys pads_.
            SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which);
            if (!c) break;
            const int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
            if (pads_.count(id)) {
                // Opening a controller that is already open only raises SDL's count on it, and
                // this close takes that back.
                SDL_GameControllerClose(c);  // the same pad, announced twice
                break;
            }
            pads_[id].controller = c;
            const char* name = SDL_GameControllerName(c);
            engine_.log().info(std::string("game controller connected: ") +
                               (name ? name : "(no name)"));
            break;
        }
        case SDL_CONTROLLERDEVICEREMOVED: {
            auto it = pads_.find(e.cdevice.which);
            if (it == pads_.end()) break;
            // Releases go out first, while the entry and its controller are still there; after the
            // erase nothing could find the buttons to let go.
            releasePad(it->first, it->second);
            auto* c = static_cast<SDL_GameController*>(it->second.controller);
            const char* name = SDL_GameControllerName(c);
            engine_.log().info(std::string("game controller disconnected: ") +
                               (name ? name : "(no name)"));
            SDL_GameControllerClose(c);
            pads_.erase(it);
            sendSticks();
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            padButton(e.cbutton.which, buttonNameForPad(e.cbutton.button),
                      e.type == SDL_CONTROLLERBUTTONDOWN);
            break;
        case SDL_CONTROLLERAXISMOTION:
            padAxis(e.caxis.which, e.caxis.axis,
                    std::clamp(float(e.caxis.value) / 32767.f, -1.f, 1.f));
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // Auto-repeat comes as further key-down events; the game hears of the first alone.
            if (e.key.repeat) break;
            const int sc = e.key.keysym.scancode;
            const std::string_view name = keyNameForScancode(sc);
            if (name.empty() || sc < 0 || sc >= 512) break;
            const bool down = e.type == SDL_KEYDOWN;
            // State is kept by scancode. This drops the late key-up of a key that
            // releaseEverything has already let go.
            if (down == bool(heldKeys_[sc])) break;
            heldKeys_[sc] = down;
            if (!input_) break;
            if (down) {
                input_->pressKey(name);
            } else {
                input_->releaseKey(name);
            }
            break;
        }
        case SDL_WINDOWEVENT:
            // Each reason for being away has its own flag, because they overlap: a window that is
            // minimised and without focus is back only when it has been restored and focused
            // again.
            switch (e.window.event) {
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    focused_ = false;
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    focused_ = true;
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                    minimised_ = true;
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                    minimised_ = false;
                    break;
                case SDL_WINDOWEVENT_HIDDEN:
                    hidden_ = true;
                    break;
                case SDL_WINDOWEVENT_SHOWN:
                    hidden_ = false;
                    break;
                default:
                    break;
            }
            setAway(!focused_ || minimised_ || hidden_ || background_);
            break;
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERBACKGROUND:
            background_ = true;
            setAway(true);
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            background_ = false;
            // Coming to the foreground clears only its own reason; a window still minimised,
            // hidden or without focus stays away.
            setAway(!focused_ || minimised_ || hidden_);
            break;
        default:
            break;
    }
}

// Notes the wish and releases held input at once, but leaves the pause itself to beforeFrame.
// wentAway_ stays set even if the window returns before then.
void SdlInput::setAway(bool away) {
    wantAway_ = away;
    if (away) wentAway_ = true;
    // Whatever was held when the window went away would otherwise stay held (a walking
    // player, a drag that never ends).
    if (away) releaseEverything();
}

// There are no events to take positions from, so mouse and fingers are lifted where they were last
// seen. Each item is marked as released first, and its real release, coming later, is then ignored
// by the handlers.
void SdlInput::releaseEverything() {
    if (mouseDown_) {
        mouseDown_ = false;
        if (input_) input_->pointerUp(mouseAt_, kMousePointer);
    }
    // Empties fingers_, so later moves or lifts of these fingers find no entry in fingerEvent.
    const std::vector<Finger> fingers = std::exchange(fingers_, {});
    for (const Finger& f : fingers)
        if (input_) input_->pointerUp(f.at, f.pointer);
    for (int sc = 0; sc < 512; ++sc) {
        if (!heldKeys_[sc]) continue;
        heldKeys_[sc] = 0;
        if (input_) input_->releaseKey(keyNameForScancode(sc));
    }
    for (auto& [id, pad] : pads_) releasePad(id, pad);
}

// Reports a change at most once a frame, by comparing what the events asked for with what the
// application was last told.
void SdlInput::beforeFrame() {
    // Away and back between two frames still pauses: a browser runs no frames while its page
    // is hidden, so both arrive together when it shows again.
    const bool wentAndCame = wentAway_ && !away_ && !wantAway_;
    wentAway_ = false;
    if (wentAndCame) {
        // Recorded as away although the window is back, so the next call finds wantAway_ and away_
        // different and sends the resume: pause in one frame, resume in the following one.
        away_ = true;
        applicationPaused(engine_, true);
        return;
    }
    if (wantAway_ == away_) return;
    away_ = wantAway_;
    applicationPaused(engine_, away_);
}

}  // namespace aisle::sdl
