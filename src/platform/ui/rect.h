#pragma once
// An axis-aligned rectangle on the screen, in pixels from the bottom-left corner.
#include <algorithm>

#include "platform/math.h"

namespace aisle {

struct Rect {
    Vec2 min, max;

    float width() const { return max.x - min.x; }
    float height() const { return max.y - min.y; }
    Vec2 center() const { return {(min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f}; }
    bool empty() const { return !(max.x > min.x && max.y > min.y); }
    // Edges count, so a press on the border of a button still lands on it.
    bool contains(Vec2 p) const {
        return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
    }
    // Rectangles that only touch do not overlap: an item must really be over an area.
    bool overlaps(const Rect& o) const {
        return min.x < o.max.x && o.min.x < max.x && min.y < o.max.y && o.min.y < max.y;
    }
    friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace aisle
