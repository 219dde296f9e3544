#include "platform/input.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace aisle {

namespace {
constexpr std::array<std::string_view, 13> kNamedKeys{
    "left", "right",     "up",    "down", "space", "return", "escape",
    "tab",  "backspace", "shift", "ctrl", "alt",   "delete"};
}  // namespace

bool isKeyName(std::string_view name) {
    if (name.size() == 1)
        return (name[0] >= 'a' && name[0] <= 'z') || (name[0] >= '0' && name[0] <= '9');
    return std::find(kNamedKeys.begin(), kNamedKeys.end(), name) != kNamedKeys.end();
}

void Input::queuePointer(PointerPhase phase, Vec2 position, int id) {
    queue_.push_back({false, {phase, id, position}, {}});
}

void Input::pressKey(std::string_view name) {
    if (!isKeyName(name)) throw std::invalid_argument("unknown key name: " + std::string(name));
    queue_.push_back({true, {}, {std::string(name), true}});
}

void Input::releaseKey(std::string_view name) {
    if (!isKeyName(name)) throw std::invalid_argument("unknown key name: " + std::string(name));
    queue_.push_back({true, {}, {std::string(name), false}});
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

Vec2 Input::movement() const {
    auto axis = [this](const char* neg1, const char* neg2, const char* pos1, const char* pos2) {
        float v = 0;
        if (keyHeld(neg1) || keyHeld(neg2)) v -= 1;
        if (keyHeld(pos1) || keyHeld(pos2)) v += 1;
        return v;
    };
    Vec2 keys{axis("left", "a", "right", "d"), axis("down", "s", "up", "w")};
    return {std::clamp(keys.x + stick_.x, -1.f, 1.f), std::clamp(keys.y + stick_.y, -1.f, 1.f)};
}

void Input::beginFrame() {
    pressed_.clear();
    released_.clear();
    // Events queued by a handler below belong to the next frame.
    std::vector<Queued> now;
    now.swap(queue_);
    for (const Queued& q : now) {
        if (q.isKey) {
            if (q.key.down) {
                if (held_.insert(q.key.name).second) pressed_.insert(q.key.name);
            } else if (held_.erase(q.key.name) > 0) {
                released_.insert(q.key.name);
            }
            continue;
        }
        const PointerEvent& e = q.pointer;
        pointer_ = e.position;
        auto it =
            std::find_if(down_.begin(), down_.end(), [&](auto& d) { return d.first == e.id; });
        if (e.phase == PointerPhase::Up) {
            if (it != down_.end()) down_.erase(it);
        } else if (it != down_.end()) {
            it->second = e.position;
        } else if (e.phase == PointerPhase::Down) {
            down_.push_back({e.id, e.position});
        }
        for (std::size_t i = 0; i < listeners_.size(); ++i) listeners_[i](e);
    }
}

}  // namespace aisle
