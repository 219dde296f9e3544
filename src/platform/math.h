#pragma once
// Small value types for positions, rotations and screen points. Plain floats; no SIMD tricks.
#include <cmath>

namespace aisle {

struct Vec2 {
    float x = 0, y = 0;
    friend Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
    friend Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
    friend Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
    friend bool operator==(Vec2 a, Vec2 b) = default;
    float length() const { return std::sqrt(x * x + y * y); }
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    friend Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend Vec3 operator-(Vec3 a) { return {-a.x, -a.y, -a.z}; }
    friend Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
    friend Vec3 operator*(float s, Vec3 a) { return a * s; }
    friend Vec3 operator/(Vec3 a, float s) { return {a.x / s, a.y / s, a.z / s}; }
    Vec3& operator+=(Vec3 b) { return *this = *this + b; }
    Vec3& operator-=(Vec3 b) { return *this = *this - b; }
    friend bool operator==(Vec3 a, Vec3 b) = default;
    float dot(Vec3 b) const { return x * b.x + y * b.y + z * b.z; }
    Vec3 cross(Vec3 b) const { return {y * b.z - z * b.y, z * b.x - x * b.z, x * b.y - y * b.x}; }
    float length() const { return std::sqrt(dot(*this)); }
    Vec3 normalized() const {
        float l = length();
        return l > 1e-12f ? *this / l : Vec3{};
    }
    Vec3 scaled(Vec3 s) const { return {x * s.x, y * s.y, z * s.z}; }
};

// Unit quaternion, w first.
struct Quat {
    float w = 1, x = 0, y = 0, z = 0;
    static Quat identity() { return {}; }
    static Quat axisAngle(Vec3 axis, float radians) {
        Vec3 a = axis.normalized();
        float s = std::sin(radians * 0.5f);
        return {std::cos(radians * 0.5f), a.x * s, a.y * s, a.z * s};
    }
    // Yaw/pitch/roll in degrees, applied Z then X then Y (the usual game-engine order).
    static Quat euler(float xDeg, float yDeg, float zDeg) {
        constexpr float k = 3.14159265358979f / 180.f;
        return axisAngle({0, 1, 0}, yDeg * k) * axisAngle({1, 0, 0}, xDeg * k) *
               axisAngle({0, 0, 1}, zDeg * k);
    }
    friend Quat operator*(Quat a, Quat b) {
        return {a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z,
                a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
                a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
                a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w};
    }
    friend bool operator==(Quat a, Quat b) = default;
    Quat conjugate() const { return {w, -x, -y, -z}; }
    Quat normalized() const {
        float l = std::sqrt(w * w + x * x + y * y + z * z);
        return l > 1e-12f ? Quat{w / l, x / l, y / l, z / l} : Quat{};
    }
    Vec3 rotate(Vec3 v) const {
        Vec3 u{x, y, z};
        Vec3 t = 2.f * u.cross(v);
        return v + w * t + u.cross(t);
    }
    // Turns +Z onto `forward` with +Y as near `up` as it can be. No turn for a zero forward; a
    // forward along `up` takes +Z as the up instead.
    static Quat lookRotation(Vec3 forward, Vec3 up = {0, 1, 0});
};

// NaN and infinities would poison a physics world or a placement for good.
inline bool finite(float f) {
    return std::isfinite(f);
}
inline bool finite(Vec3 v) {
    return finite(v.x) && finite(v.y) && finite(v.z);
}
inline bool finite(Quat q) {
    return finite(q.w) && finite(q.x) && finite(q.y) && finite(q.z);
}

inline Quat Quat::lookRotation(Vec3 forward, Vec3 up) {
    const Vec3 f = forward.normalized();
    if (f == Vec3{}) return {};
    Vec3 r = up.cross(f).normalized();
    if (r == Vec3{}) r = Vec3{0, 0, 1}.cross(f).normalized();
    if (r == Vec3{}) r = Vec3{1, 0, 0};
    const Vec3 u = f.cross(r);
    // The columns right, up, forward as a rotation matrix, then to a quaternion by its largest
    // diagonal term (stable for every turn).
    const float trace = r.x + u.y + f.z;
    Quat q;
    if (trace > 0) {
        const float s = 0.5f / std::sqrt(trace + 1);
        q = {0.25f / s, (u.z - f.y) * s, (f.x - r.z) * s, (r.y - u.x) * s};
    } else if (r.x > u.y && r.x > f.z) {
        const float s = 2 * std::sqrt(1 + r.x - u.y - f.z);
        q = {(u.z - f.y) / s, 0.25f * s, (u.x + r.y) / s, (f.x + r.z) / s};
    } else if (u.y > f.z) {
        const float s = 2 * std::sqrt(1 + u.y - r.x - f.z);
        q = {(f.x - r.z) / s, (u.x + r.y) / s, 0.25f * s, (f.y + u.z) / s};
    } else {
        const float s = 2 * std::sqrt(1 + f.z - r.x - u.y);
        q = {(r.y - u.x) / s, (f.x + r.z) / s, (f.y + u.z) / s, 0.25f * s};
    }
    return q.normalized();
}

}  // namespace aisle
