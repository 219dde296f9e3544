#pragma once
// One input model for mouse, touch and keyboard. Events are queued (by the window back end, by
// scenario steps, by tests) and handled at the start of the next frame, in the order queued:
// key states change, and each pointer event updates the pointer and goes to the listeners (the
// UI) one at a time, so a handler always sees the position of the event it is handling.
//
// Positions are screen pixels from the bottom-left corner. Keys go by lower-case names: "a" to
// "z", "0" to "9", "left", "right", "up", "down", "space", "return", "escape", "tab",
// "backspace", "shift", "ctrl", "alt".
//
// Buttons are a game controller's, by name: "A", "B", "X", "Y", "RB", "LB", "RT", "LT",
// "LeftStickClick", "RightStickClick", "Start", "Back". A pad, on-screen touch buttons and
// scenario steps press them; a key map may too. A button held from two sources is up when both
// have let go. Sources: a pad by its own id (0 and up, kPadSource for "the" pad), on-screen
// buttons by kTouchSource + the pointer's id, mapped keys below zero (keySource).
//
// Axes: movement() is the arrows and WASD, the on-screen stick and a pad's left stick together;
// look() is a pad's right stick (and look keys, when mapped), for the camera and target changes.
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine.h"
#include "platform/math.h"

namespace aisle {

enum class PointerPhase { Down, Move, Up };

struct PointerEvent {
    PointerPhase phase = PointerPhase::Down;
    int id = 0;  // the mouse, or one finger (each finger on the screen its own)
    Vec2 position;
};

// True for the key names the input model knows.
bool isKeyName(std::string_view name);
// True for the button names the input model knows.
bool isButtonName(std::string_view name);

inline constexpr int kPadSource = 0;
inline constexpr int kTouchSource = 1000;
// The source a key pressing a button holds it as (each key its own, so two keys mapped to one
// button let go of it only when both are up).
int keySource(std::string_view key);

class Input : public Subsystem {
  public:
    Input() = default;

    // --- queueing (taken into account at the next frame's start) -------------------------------
    void queuePointer(PointerPhase phase, Vec2 position, int id = 0);
    void pointerDown(Vec2 p, int id = 0) { queuePointer(PointerPhase::Down, p, id); }
    void pointerMove(Vec2 p, int id = 0) { queuePointer(PointerPhase::Move, p, id); }
    void pointerUp(Vec2 p, int id = 0) { queuePointer(PointerPhase::Up, p, id); }
    // Unknown names are a programming error (std::invalid_argument).
    void pressKey(std::string_view name);
    void releaseKey(std::string_view name);
    // `source` tells who holds it (0 the pad, others for touch, keys ...). Unknown names are a
    // programming error (std::invalid_argument).
    void pressButton(std::string_view name, int source = 0);
    void releaseButton(std::string_view name, int source = 0);

    // --- state ----------------------------------------------------------------------------------
    // Where the last pointer event was ({0, 0} before any).
    Vec2 pointerPosition() const { return pointer_; }
    // A pointer that is down now, and where it is.
    std::optional<Vec2> pointerHeld(int id = 0) const;
    // Every pointer down now (the mouse, each finger on the screen), by id and where it is, in
    // the order they went down.
    const std::vector<std::pair<int, Vec2>>& pointersHeld() const { return down_; }
    bool keyHeld(std::string_view name) const;
    bool keyPressed(std::string_view name) const;   // went down this frame
    bool keyReleased(std::string_view name) const;  // went up this frame
    bool buttonHeld(std::string_view name) const;
    bool buttonPressed(std::string_view name) const;   // went down this frame
    bool buttonReleased(std::string_view name) const;  // went up this frame
    // Arrows and WASD, plus the on-screen stick; each axis in -1 .. 1.
    Vec2 movement() const;
    // The on-screen stick's deflection (touch screens), each axis in -1 .. 1.
    void setStick(Vec2 v);
    Vec2 stick() const { return stick_; }
    // A pad's two sticks, each axis in -1 .. 1 (x right, y up).
    void setPadSticks(Vec2 left, Vec2 right);
    Vec2 padStick() const { return padLeft_; }
    Vec2 look() const;

    // A key that presses a named button while it is held (a keyboard standing in for a pad).
    // Unknown names are a programming error (std::invalid_argument); mapping a key again moves it.
    void mapKeyToButton(std::string_view key, std::string_view button);
    // The button a key presses; empty when it presses none.
    std::string_view buttonForKey(std::string_view key) const;
    // Keys that turn look() left, right, down and up; empty names leave that way unmapped.
    void mapLookKeys(std::string left, std::string right, std::string down = {},
                     std::string up = {});

    // Who hears each pointer event as it is handled.
    using PointerListener = std::function<void(const PointerEvent&)>;
    void addPointerListener(PointerListener listener) { listeners_.push_back(std::move(listener)); }

    void beginFrame() override;

  private:
    struct KeyEvent {
        std::string name;
        bool down;
        int source = 0;  // buttons only
    };
    enum class Kind { Pointer, Key, Button };
    struct Queued {
        Kind kind;
        PointerEvent pointer;
        KeyEvent key;
    };
    void handleButton(const KeyEvent& e);
    std::vector<Queued> queue_;
    std::set<std::string, std::less<>> held_, pressed_, released_;
    std::set<std::pair<std::string, int>> buttonSources_;  // who holds each button
    std::set<std::string, std::less<>> buttonsHeld_, buttonsPressed_, buttonsReleased_;
    std::vector<std::pair<int, Vec2>> down_;  // pointers held now
    Vec2 pointer_;
    Vec2 stick_;
    Vec2 padLeft_, padRight_;
    std::vector<std::pair<std::string, std::string>> keyButtons_;  // key, button
    std::string lookKeys_[4];                                      // left, right, down, up
    std::vector<PointerListener> listeners_;
};

}  // namespace aisle
