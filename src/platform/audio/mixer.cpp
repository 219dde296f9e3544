#include "platform/audio/mixer.h"

#include <algorithm>
#include <cmath>

namespace aisle {

MixPosition mixPosition(Vec3 ear, Quat facing, Vec3 at, float minDistance, float maxDistance) {
    // In the listener's own axes: +X its right, +Z ahead. Height only counts in the distance.
    const Vec3 d = facing.conjugate().rotate(at - ear);
    MixPosition p;
    if (d.x != 0 || d.z != 0) {
        double degrees = std::atan2(double(d.x), double(d.z)) * 180 / 3.14159265358979323846;
        long whole = std::lround(degrees < 0 ? degrees + 360 : degrees);
        p.angle = static_cast<std::int16_t>(whole % 360);
    }
    const float distance = d.length();
    float t = 0;
    if (maxDistance > minDistance)
        t = std::clamp((distance - minDistance) / (maxDistance - minDistance), 0.f, 1.f);
    else
        t = distance > minDistance ? 1.f : 0.f;
    if (std::isnan(t)) t = 1;  // a position that went bad is not heard
    p.distance = static_cast<std::uint8_t>(std::lround(t * 255));
    return p;
}

}  // namespace aisle
