/*
 * Turns queued key, button and pointer events into state that can be polled during a frame. The
 * queueing calls only check names and append to queue_. beginFrame drains it in order, updating
 * what is held and the pressed and released sets, which last until the next beginFrame. A key
 * event may go on through buttonForKey into handleButton, where direct button events also end up,
 * so mapped keys and pads share one record of holders. Sticks bypass the queue: their setters act
 * at once, and movement and look add them to the held keys when asked.
 */
#include "platform/input.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <stdexcept>

namespace aisle {

namespace {
constexpr std::array<std::string_view, 13> kNamedKeys{
    "left", "right",     "up",    "down", "space", "return", "escape",
    "tab",  "backspace", "shift", "ctrl", "alt",   "delete"};
constexpr std::array<std::string_view, 12> kButtons{
    "A",     "B",   "X", "Y", "RB", "LB", "RT", "LT", "LeftStickClick", "RightStickClick",
    "Start", "Back"};
}  // namespace

bool isButtonName(std::string_view name) {
    return std::find(kButtons.begin(), kButtons.end(), name) != kButtons.end();
}

int keySource(std::string_view key) {
    // Below zero and distinct per key: FNV-1a of the name, folded into 31 bits.
    std::uint32_t h = 2166136261u;
    for (char c : key) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    // The mask leaves 0 to 1073741823, so the result runs from -1 down to -1073741824 and can't
    // meet a pad or touch source, which are 0 and up.
    return -1 - static_cast<int>(h & 0x3fffffffu);
}

bool isKeyName(std::string_view name) {
    if (name.size() == 1)
        return (name[0] >= 'a' && name[0] <= 'z') || (name[0] >= '0' && name[0] <= '9');
    return std::find(kNamedKeys.begin(), kNamedKeys.end(), name) != kNamedKeys.end();
}

void Input::queuePointer(PointerPhase phase, Vec2 position, int id) {
    queue_.push_back({Kind::Pointer, {phase, id, position}, {}});
}

void Input::pressKey(std::string_view name) {
    // Checked here and not in beginFrame, so the exception reaches the caller that gave the name
    // and nothing is queued.
    if (!isKeyName(name)) throw std::invalid_argument("unknown key name: " + std::string(name));
    queue_.push_back({Kind::Key, {}, {std::string(name), true}});
}

void Input::releaseKey(std::string_view name) {
    if (!isKeyName(name)) throw std::invalid_argument("unknown key name: " + std::string(name));
    queue_.push_back({Kind::Key, {}, {std::string(name), false}});
}

void Input::pressButton(std::string_view name, int source) {
    if (!isButtonName(name))
        throw std::invalid_argument("unknown button name: " + std::string(name));
    queue_.push_back({Kind::Button, {}, {std::string(name), true, source}});
}

void Input::releaseButton(std::string_view name, int source) {
    if (!isButtonName(name))
        throw std::invalid_argument("unknown button name: " + std::string(name));
    queue_.push_back({Kind::Button, {}, {std::string(name), false, source}});
}

bool Input::buttonHeld(std::string_view name) const {
    return buttonsHeld_.find(name) != buttonsHeld_.end();
}
bool Input::buttonPressed(std::string_view name) const {
    return buttonsPressed_.find(name) != buttonsPressed_.end();
}
bool Input::buttonReleased(std::string_view name) const {
    return buttonsReleased_.find(name) != buttonsReleased_.end();
}

// Counts holders by (name, source) pairs. If sources 0 and 1000 both hold "A", the second press
// adds a pair but no new pressed edge; releasing 0 leaves ("A", 1000), so "A" stays held, and
// releasing 1000 then reports it released.
void Input::handleButton(const KeyEvent& e) {
    if (e.down) {
        buttonSources_.insert({e.name, e.source});
        if (buttonsHeld_.insert(e.name).second) buttonsPressed_.insert(e.name);
        return;
    }
    // A release from a source that doesn't hold the button changes nothing.
    if (buttonSources_.erase({e.name, e.source}) == 0) return;
    // Pairs sort by name, then source, so the search from the lowest int lands on this button's
    // first remaining holder, if it has one.
    auto first = buttonSources_.lower_bound({e.name, std::numeric_limits<int>::min()});
    if (first != buttonSources_.end() && first->first == e.name) return;  // still held elsewhere
    if (buttonsHeld_.erase(e.name) > 0) buttonsReleased_.insert(e.name);
}

std::optional<Vec2> Input::pointerHeld(int id) const {
    for (const auto& [pid, at] : down_)
        if (pid == id) return at;
    return std::nullopt;
}

bool Input::keyHeld(std::string_view name) const {
    return held_.find(name) != held_.end();
}
bool Input::keyPressed(std::string_view name) const {
    return pressed_.find(name) != pressed_.end();
}
bool Input::keyReleased(std::string_view name) const {
    return released_.find(name) != released_.end();
}

void Input::setStick(Vec2 v) {
    stick_ = {std::clamp(v.x, -1.f, 1.f), std::clamp(v.y, -1.f, 1.f)};
}

void Input::setPadSticks(Vec2 left, Vec2 right) {
    padLeft_ = {std::clamp(left.x, -1.f, 1.f), std::clamp(left.y, -1.f, 1.f)};
    padRight_ = {std::clamp(right.x, -1.f, 1.f), std::clamp(right.y, -1.f, 1.f)};
}

Vec2 Input::look() const {
    // Indices follow lookKeys_: 0 left, 1 right, 2 down, 3 up. Opposite keys held together cancel
    // out.
    auto key = [this](int i) { return !lookKeys_[i].empty() && keyHeld(lookKeys_[i]) ? 1.f : 0.f; };
    return {std::clamp(padRight_.x + key(1) - key(0), -1.f, 1.f),
            std::clamp(padRight_.y + key(3) - key(2), -1.f, 1.f)};
}

void Input::mapKeyToButton(std::string_view key, std::string_view button) {
    if (!isKeyName(key)) throw std::invalid_argument("unknown key name: " + std::string(key));
    if (!isButtonName(button))
        throw std::invalid_argument("unknown button name: " + std::string(button));
    // Dropping the old entry keeps at most one button per key, though several keys may share a
    // button.
    std::erase_if(keyButtons_, [&](const auto& kb) { return kb.first == key; });
    keyButtons_.emplace_back(std::string(key), std::string(button));
}

std::string_view Input::buttonForKey(std::string_view key) const {
    // The returned view points into keyButtons_, so it must not be kept across a call to
    // mapKeyToButton.
    for (const auto& [k, b] : keyButtons_)
        if (k == key) return b;
    return {};
}

void Input::mapLookKeys(std::string left, std::string right, std::string down, std::string up) {
    std::string* keys[] = {&left, &right, &down, &up};
    // All four names are checked before any is stored, so a throw leaves the earlier mapping
    // whole.
    for (std::string* k : keys)
        if (!k->empty() && !isKeyName(*k)) throw std::invalid_argument("unknown key name: " + *k);
    lookKeys_[0] = std::move(left);
    lookKeys_[1] = std::move(right);
    lookKeys_[2] = std::move(down);
    lookKeys_[3] = std::move(up);
}

Vec2 Input::movement() const {
    auto axis = [this](const char* neg1, const char* neg2, const char* pos1, const char* pos2) {
        float v = 0;
        // Either key counts once: "left" and "a" together still give -1, and adding "d" brings the
        // axis to 0.
        if (keyHeld(neg1) || keyHeld(neg2)) v -= 1;
        if (keyHeld(pos1) || keyHeld(pos2)) v += 1;
        return v;
    };
    Vec2 keys{axis("left", "a", "right", "d"), axis("down", "s", "up", "w")};
    // The sum is clamped per axis: "d" with the stick at 0.5 makes 1.5, cut to 1. Diagonals aren't
    // normalized, so "d" and "w" give (1, 1), longer than 1.
    return {std::clamp(keys.x + stick_.x + padLeft_.x, -1.f, 1.f),
            std::clamp(keys.y + stick_.y + padLeft_.y, -1.f, 1.f)};
}

void Input::beginFrame() {
    // Edges live for one frame. A key pressed and released within one batch ends up in both
    // pressed_ and released_ but not in held_.
    pressed_.clear();
    released_.clear();
    buttonsPressed_.clear();
    buttonsReleased_.clear();
    // Events queued by a handler below belong to the next frame.
    std::vector<Queued> now;
    now.swap(queue_);
    for (const Queued& q : now) {
        if (q.kind == Kind::Button) {
            handleButton(q.key);
            continue;
        }
        if (q.kind == Kind::Key) {
            bool changed = false;
            if (q.key.down) {
                // A repeated press of a held key inserts nothing, so it makes no new edge and
                // doesn't reach the mapped button.
                changed = held_.insert(q.key.name).second;
                if (changed) pressed_.insert(q.key.name);
            } else if (held_.erase(q.key.name) > 0) {
                changed = true;
                released_.insert(q.key.name);
            }
            const std::string_view button = buttonForKey(q.key.name);
            if (changed && !button.empty())
                handleButton({std::string(button), q.key.down, keySource(q.key.name)});
            continue;
        }
        const PointerEvent& e = q.pointer;
        pointer_ = e.position;
        auto it =
            std::find_if(down_.begin(), down_.end(), [&](auto& d) { return d.first == e.id; });
        // A Move for a pointer that isn't down adds nothing to down_, yet it still sets pointer_
        // and goes to the listeners, as does a stray Up.
        if (e.phase == PointerPhase::Up) {
            if (it != down_.end()) down_.erase(it);
        } else if (it != down_.end()) {
            it->second = e.position;
        } else if (e.phase == PointerPhase::Down) {
            down_.push_back({e.id, e.position});
        }
        // Runs after down_ is updated, so a listener handling an Up no longer finds that pointer
        // in pointersHeld().
        for (std::size_t i = 0; i < listeners_.size(); ++i) listeners_[i](e);
    }
}

}  // namespace aisle
