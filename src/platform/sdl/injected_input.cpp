/*
 * Turns lines from a growing text file into SDL device input. Each poll takes the bytes added
 * since the one before, cuts them into whole lines and hands those to play, which reads the device
 * and the action and passes the remaining text to pad or finger. At most one virtual pad exists at
 * a time; pad_ and padId_ hold it from "attach" to "detach", and the other pad commands are
 * refused without it. Refusals go through fail, so that a false result comes with a warning.
 */
#include "platform/sdl/injected_input.h"

#include <SDL.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <type_traits>
#include <vector>

#include "platform/log.h"
#include "platform/sdl/sdl_input.h"

namespace aisle::sdl {

namespace {

// The words are views into the caller's text and last no longer than it does. A carriage return
// counts as a separator, so a line ending in CR LF reads like one ending in LF. A blank line gives
// an empty list, never an empty word.
std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t at = 0;
    while (at < line.size()) {
        const std::size_t start = line.find_first_not_of(" \t\r", at);
        if (start == std::string_view::npos) break;
        std::size_t end = line.find_first_of(" \t\r", start);
        if (end == std::string_view::npos) end = line.size();
        out.push_back(line.substr(start, end - start));
        at = end;
    }
    return out;
}

// The whole word has to be the number: from_chars stops at the first character it cannot use, so
// "12x" leaves ptr short of the end and is refused.
template <class T>
bool number(std::string_view word, T& out) {
    const char* end = word.data() + word.size();
    const auto [ptr, ec] = std::from_chars(word.data(), end, out);
    if (ec != std::errc() || ptr != end) return false;
    // from_chars also accepts "inf" and "nan", and a NaN would come through std::clamp unchanged
    // into lround or a touch position.
    if constexpr (std::is_floating_point_v<T>) return std::isfinite(out);
    return true;
}

// The SDL button of an input button name, or SDL_CONTROLLER_BUTTON_INVALID.
SDL_GameControllerButton padButtonNamed(std::string_view name) {
    // buttonNameForPad gives an empty name for buttons the game does not use; without the empty
    // check an empty name would match the first of those.
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b)
        if (!name.empty() && buttonNameForPad(b) == name)
            return static_cast<SDL_GameControllerButton>(b);
    return SDL_CONTROLLER_BUTTON_INVALID;
}

// SDL's axis value for a stick's -1 .. 1, and for a trigger's 0 .. 1 (a virtual pad's trigger
// runs over the whole axis).
Sint16 stickValue(float v) {
    // Full tilt is 32767 either way, so -1 gives -32767 and the two directions stay symmetric; 0.5
    // gives 16384.
    return static_cast<Sint16>(std::lround(std::clamp(v, -1.f, 1.f) * 32767.f));
}
Sint16 triggerValue(float v) {
    // Let go is -32768 and fully pulled is 32767; half, 0.5, rounds to 32768 before the shift and
    // lands on 0.
    return static_cast<Sint16>(std::lround(std::clamp(v, 0.f, 1.f) * 65535.f) - 32768);
}

}  // namespace

InjectedInput::InjectedInput(Log& log, SDL_Window* window, std::string path)
    : log_(log), window_(window), path_(std::move(path)) {
    // Xvfb has no window manager to give the window the focus, and SDL keeps a pad's events
    // from a window without it.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
}

InjectedInput::~InjectedInput() {
    // SDL would otherwise keep the virtual pad in its device list after this object is gone.
    detach();
}

void InjectedInput::poll() {
    // Opened afresh on each call and in binary, so that sizes and offsets are plain byte counts
    // with no newline translation.
    std::ifstream in(path_, std::ios::binary);
    if (!in) return;  // not there yet: the test writes it when it has something to say
    in.seekg(0, std::ios::end);
    const auto size = static_cast<std::uintmax_t>(std::streamoff(in.tellg()));
    // Nothing new. A file that has become shorter is also left alone until it grows past the old
    // mark.
    if (size <= readUpTo_) return;
    in.seekg(static_cast<std::streamoff>(readUpTo_));
    std::string more(static_cast<std::size_t>(size - readUpTo_), '\0');
    in.read(more.data(), static_cast<std::streamsize>(more.size()));
    more.resize(static_cast<std::size_t>(in.gcount()));
    // Advances by what was really read, so the remainder of a short read is fetched by the next
    // poll.
    readUpTo_ += more.size();
    partial_ += more;
    std::size_t at = 0;
    // A line may arrive in pieces: "pad att" waits in partial_, and when "ach" and a newline
    // follow, the joined "pad attach" is played once. The views point into partial_, so it must
    // not change before the loop ends.
    for (std::size_t nl; (nl = partial_.find('\n', at)) != std::string::npos; at = nl + 1)
        play(std::string_view(partial_).substr(at, nl - at));
    partial_.erase(0, at);
}

bool InjectedInput::fail(std::string_view line, std::string_view why) {
    log_.warning("test input: \"" + std::string(line) + "\" not played: " + std::string(why));
    return false;
}

bool InjectedInput::play(std::string_view line) {
    const std::vector<std::string_view> w = words(line);
    // Nothing to play counts as success, and returns before the debug line, so comments and blank
    // lines leave no trace.
    if (w.empty() || w[0].front() == '#') return true;
    if (w.size() < 2) return fail(line, "a device and what it does, e.g. \"pad attach\"");
    // w[1] points into line, so the pointer difference is an offset. In "pad press A" the second
    // word starts at 4 and is 5 long, so rest is " A" from offset 9.
    const std::string_view rest = line.substr(std::size_t(w[1].data() + w[1].size() - line.data()));
    bool played = false;
    if (w[0] == "pad") {
        played = pad(line, w[1], rest);
    } else if (w[0] == "finger") {
        played = finger(line, w[1], rest);
    } else {
        return fail(line, "the device is pad or finger");
    }
    // The test waits for this line: from here on the next frame sees it.
    if (played) log_.debug("test input: " + std::string(line));
    return played;
}

// Handles "attach" first, as the one command that needs no pad; past the check below it, pad_ is
// known to be set. Each branch checks its arguments before it touches the device.
bool InjectedInput::pad(std::string_view line, std::string_view what, std::string_view rest) {
    const std::vector<std::string_view> args = words(rest);
    if (what == "attach") {
        if (pad_) return fail(line, "a pad is attached already");
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        // Axes and buttons are given in the full number the controller layer knows, so
        // SDL_CONTROLLER_AXIS_ and SDL_CONTROLLER_BUTTON_ values serve directly as joystick axis
        // and button numbers below.
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "Aisle Service test pad";
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        if (index < 0) return fail(line, SDL_GetError());
        pad_ = SDL_JoystickOpen(index);
        if (!pad_) {
            // Copied before the detach, since that call may replace SDL's error text.
            const std::string why = SDL_GetError();
            SDL_JoystickDetachVirtual(index);
            return fail(line, why);
        }
        // A device index shifts as other devices come and go; the instance id stays with this pad,
        // so detach can find it again.
        padId_ = SDL_JoystickInstanceID(static_cast<SDL_Joystick*>(pad_));
        // Triggers let go: a virtual pad's axes start in the middle of their range, which a
        // controller reads as a trigger half pulled.
        for (SDL_GameControllerAxis a :
             {SDL_CONTROLLER_AXIS_TRIGGERLEFT, SDL_CONTROLLER_AXIS_TRIGGERRIGHT})
            SDL_JoystickSetVirtualAxis(static_cast<SDL_Joystick*>(pad_), a, triggerValue(0));
        return true;
    }
    if (!pad_) return fail(line, "no pad attached (\"pad attach\" first)");
    auto* joystick = static_cast<SDL_Joystick*>(pad_);
    if (what == "detach") {
        detach();
        return true;
    }
    if (what == "press" || what == "release") {
        if (args.size() != 1) return fail(line, "one button name");
        const float amount = what == "press" ? 1.f : 0.f;
        // SDL has no buttons for the triggers, so these two names are played as an axis moved to
        // either end.
        if (args[0] == "RT" || args[0] == "LT") {
            SDL_JoystickSetVirtualAxis(joystick,
                                       args[0] == "RT" ? SDL_CONTROLLER_AXIS_TRIGGERRIGHT
                                                       : SDL_CONTROLLER_AXIS_TRIGGERLEFT,
                                       triggerValue(amount));
            return true;
        }
        const SDL_GameControllerButton b = padButtonNamed(args[0]);
        if (b == SDL_CONTROLLER_BUTTON_INVALID) return fail(line, "no pad button of that name");
        SDL_JoystickSetVirtualButton(joystick, b, what == "press" ? 1 : 0);
        return true;
    }
    if (what == "stick") {
        float x = 0, y = 0;
        if (args.size() != 3 || (args[0] != "left" && args[0] != "right") || !number(args[1], x) ||
            !number(args[2], y))
            return fail(line, "pad stick left|right X Y");
        const bool left = args[0] == "left";
        SDL_JoystickSetVirtualAxis(
            joystick, left ? SDL_CONTROLLER_AXIS_LEFTX : SDL_CONTROLLER_AXIS_RIGHTX, stickValue(x));
        // SDL's y grows downwards.
        SDL_JoystickSetVirtualAxis(joystick,
                                   left ? SDL_CONTROLLER_AXIS_LEFTY : SDL_CONTROLLER_AXIS_RIGHTY,
                                   stickValue(-y));
        return true;
    }
    if (what == "trigger") {
        float v = 0;
        if (args.size() != 2 || (args[0] != "RT" && args[0] != "LT") || !number(args[1], v))
            return fail(line, "pad trigger RT|LT V");
        SDL_JoystickSetVirtualAxis(
            joystick,
            args[0] == "RT" ? SDL_CONTROLLER_AXIS_TRIGGERRIGHT : SDL_CONTROLLER_AXIS_TRIGGERLEFT,
            triggerValue(v));
        return true;
    }
    return fail(line, "a pad can attach, detach, press, release, stick or trigger");
}

bool InjectedInput::finger(std::string_view line, std::string_view what, std::string_view rest) {
    const std::vector<std::string_view> args = words(rest);
    long long id = 0;
    float x = 0, y = 0;
    if (args.size() != 3 || !number(args[0], id) || !number(args[1], x) || !number(args[2], y))
        return fail(line, "finger down|move|up ID X Y");
    // Zeroed first, so the fields not set below, such as the motion deltas, are 0.
    SDL_Event e{};
    if (what == "down") {
        e.type = SDL_FINGERDOWN;
    } else if (what == "move") {
        e.type = SDL_FINGERMOTION;
    } else if (what == "up") {
        e.type = SDL_FINGERUP;
    } else {
        return fail(line, "a finger goes down, moves or goes up");
    }
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    // Guards the divisions below.
    if (w <= 0 || h <= 0) return fail(line, "the window has no size");
    // SDL's touch positions are fractions of the window, from its top-left corner.
    e.tfinger.timestamp = SDL_GetTicks();
    // Any id will do except SDL_MOUSE_TOUCHID, whose events SdlInput::fingerEvent ignores.
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = static_cast<SDL_FingerID>(id);
    // In a window 1280 wide, x 320 becomes 0.25; a point outside the window is moved to its edge.
    e.tfinger.x = std::clamp(x / float(w), 0.f, 1.f);
    e.tfinger.y = std::clamp(y / float(h), 0.f, 1.f);
    e.tfinger.pressure = e.type == SDL_FINGERUP ? 0.f : 1.f;
    e.tfinger.windowID = SDL_GetWindowID(window_);
    if (SDL_PushEvent(&e) < 0) return fail(line, SDL_GetError());
    return true;
}

// Does nothing without a pad, so the destructor can call it at any time. Closing only gives up our
// handle; the device itself goes when it is detached by its current index, looked up through
// padId_. The loop stops there because removing a device renumbers the ones after it.
void InjectedInput::detach() {
    if (!pad_) return;
    SDL_JoystickClose(static_cast<SDL_Joystick*>(pad_));
    pad_ = nullptr;
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_JoystickGetDeviceInstanceID(i) == padId_) {
            SDL_JoystickDetachVirtual(i);
            break;
        }
    padId_ = -1;
}

}  // namespace aisle::sdl
