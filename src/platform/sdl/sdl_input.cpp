#include "platform/sdl/sdl_input.h"

#include <SDL.h>

#include "platform/app_events.h"
#include "platform/engine.h"
#include "platform/input.h"

namespace aisle::sdl {

std::string_view keyNameForScancode(int sc) {
    static constexpr std::string_view letters[26] = {"a", "b", "c", "d", "e", "f", "g", "h", "i",
                                                     "j", "k", "l", "m", "n", "o", "p", "q", "r",
                                                     "s", "t", "u", "v", "w", "x", "y", "z"};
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

SdlInput::SdlInput(Engine& engine, SDL_Window* window)
    : engine_(engine), window_(window), input_(engine.subsystem<Input>()) {}

Vec2 SdlInput::fromWindow(float x, float y) const {
    int ww = 0, wh = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GL_GetDrawableSize(window_, &dw, &dh);
    const float kx = ww > 0 ? float(dw) / float(ww) : 1.f;
    const float ky = wh > 0 ? float(dh) / float(wh) : 1.f;
    return {x * kx, float(dh) - y * ky};  // the UI counts from the bottom left
}

Vec2 SdlInput::fromTouch(float x, float y) const {
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(window_, &dw, &dh);
    return {x * float(dw), (1 - y) * float(dh)};
}

void SdlInput::handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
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
            if (e.button.button != SDL_BUTTON_LEFT || e.button.which == SDL_TOUCH_MOUSEID ||
                !mouseDown_)
                break;
            mouseDown_ = false;
            mouseAt_ = fromWindow(float(e.button.x), float(e.button.y));
            if (input_) input_->pointerUp(mouseAt_, kMousePointer);
            break;
        case SDL_FINGERDOWN:
            if (finger_) break;  // one finger at a time drives the pointer
            finger_ = static_cast<std::int64_t>(e.tfinger.fingerId);
            fingerAt_ = fromTouch(e.tfinger.x, e.tfinger.y);
            if (input_) input_->pointerDown(fingerAt_, kTouchPointer);
            break;
        case SDL_FINGERMOTION:
            if (!finger_ || *finger_ != static_cast<std::int64_t>(e.tfinger.fingerId)) break;
            fingerAt_ = fromTouch(e.tfinger.x, e.tfinger.y);
            if (input_) input_->pointerMove(fingerAt_, kTouchPointer);
            break;
        case SDL_FINGERUP:
            if (!finger_ || *finger_ != static_cast<std::int64_t>(e.tfinger.fingerId)) break;
            finger_.reset();
            fingerAt_ = fromTouch(e.tfinger.x, e.tfinger.y);
            if (input_) input_->pointerUp(fingerAt_, kTouchPointer);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            if (e.key.repeat) break;
            const int sc = e.key.keysym.scancode;
            const std::string_view name = keyNameForScancode(sc);
            if (name.empty() || sc < 0 || sc >= 512) break;
            const bool down = e.type == SDL_KEYDOWN;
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
            setAway(!focused_ || minimised_ || hidden_);
            break;
        default:
            break;
    }
}

void SdlInput::setAway(bool away) {
    wantAway_ = away;
    // Whatever was held when the window went away would otherwise stay held (a walking
    // player, a drag that never ends).
    if (away) releaseEverything();
}

void SdlInput::releaseEverything() {
    if (mouseDown_) {
        mouseDown_ = false;
        if (input_) input_->pointerUp(mouseAt_, kMousePointer);
    }
    if (finger_) {
        finger_.reset();
        if (input_) input_->pointerUp(fingerAt_, kTouchPointer);
    }
    for (int sc = 0; sc < 512; ++sc) {
        if (!heldKeys_[sc]) continue;
        heldKeys_[sc] = 0;
        if (input_) input_->releaseKey(keyNameForScancode(sc));
    }
}

void SdlInput::beforeFrame() {
    if (wantAway_ == away_) return;
    away_ = wantAway_;
    applicationPaused(engine_, away_);
}

}  // namespace aisle::sdl
