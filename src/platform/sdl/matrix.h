#pragma once
// Column-major 4x4 matrices for the GPU: the camera's view and projection, the UI's pixels.
#include <array>
#include <cmath>

#include "platform/math.h"

namespace aisle::sdl {

struct Mat4 {
    std::array<float, 16> m{};  // column-major, as GL wants it
    float& at(int row, int col) { return m[static_cast<std::size_t>(col * 4 + row)]; }
    float at(int row, int col) const { return m[static_cast<std::size_t>(col * 4 + row)]; }
    static Mat4 identity() {
        Mat4 r;
        for (int i = 0; i < 4; ++i) r.at(i, i) = 1;
        return r;
    }
    friend Mat4 operator*(const Mat4& a, const Mat4& b) {
        Mat4 r;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) {
                float s = 0;
                for (int k = 0; k < 4; ++k) s += a.at(i, k) * b.at(k, j);
                r.at(i, j) = s;
            }
        return r;
    }
    // (x, y, z, 1) through the matrix, divided by w.
    Vec3 project(Vec3 p) const {
        float v[4];
        for (int i = 0; i < 4; ++i)
            v[i] = at(i, 0) * p.x + at(i, 1) * p.y + at(i, 2) * p.z + at(i, 3);
        return {v[0] / v[3], v[1] / v[3], v[2] / v[3]};
    }
};

// Our scenes look along +Z with +Y up; GL's eye space looks along -Z, hence the flipped row.
inline Mat4 viewMatrix(Vec3 eye, Quat rotation) {
    const Vec3 f = rotation.rotate({0, 0, 1});
    Mat4 v = Mat4::identity();
    // Rows: the camera's axes in the world (right, up, -forward).
    const Vec3 rows[3] = {rotation.rotate({1, 0, 0}), rotation.rotate({0, 1, 0}), -f};
    for (int i = 0; i < 3; ++i) {
        v.at(i, 0) = rows[i].x;
        v.at(i, 1) = rows[i].y;
        v.at(i, 2) = rows[i].z;
        v.at(i, 3) = -(rows[i].x * eye.x + rows[i].y * eye.y + rows[i].z * eye.z);
    }
    return v;
}

inline Mat4 perspective(float fovYDegrees, float aspect, float nearPlane, float farPlane) {
    const float f = 1.0f / std::tan(fovYDegrees * 3.14159265f / 360.0f);
    Mat4 p;
    p.at(0, 0) = f / aspect;
    p.at(1, 1) = f;
    p.at(2, 2) = (farPlane + nearPlane) / (nearPlane - farPlane);
    p.at(2, 3) = 2 * farPlane * nearPlane / (nearPlane - farPlane);
    p.at(3, 2) = -1;
    return p;
}

// Pixels with the origin at the top left, y down, to clip space.
inline Mat4 pixelOrtho(float width, float height) {
    Mat4 p = Mat4::identity();
    p.at(0, 0) = 2 / width;
    p.at(1, 1) = -2 / height;
    p.at(0, 3) = -1;
    p.at(1, 3) = 1;
    return p;
}

}  // namespace aisle::sdl
