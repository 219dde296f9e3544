/*
 * Builds the box, sphere and cylinder as triangle lists, each vertex carrying a position and an
 * outward unit normal. Vertices are shared only where the surface is smooth; at the box's edges
 * and the cylinder's rims they are doubled so each side keeps its own normal. Indices are 16-bit,
 * so a mesh must stay within 65536 vertices.
 */
#include "platform/sdl/shape_mesh.h"

#include <cmath>

namespace aisle::sdl {

namespace {
constexpr float kPi = 3.14159265358979f;

// The index the next pushed vertex will get, so it must be read before pushing.
std::uint16_t index(const Mesh& m) {
    return static_cast<std::uint16_t>(m.vertices.size());
}

// A flat quad from four corners given counter-clockwise seen from outside.
void quad(Mesh& m, const float (&c)[4][3], const float (&n)[3]) {
    std::uint16_t b = index(m);
    // The normal is taken as given, not worked out from the corners: the two must agree.
    for (const auto& p : c) m.vertices.push_back({p[0], p[1], p[2], n[0], n[1], n[2]});
    for (int i : {0, 1, 2, 0, 2, 3}) m.indices.push_back(static_cast<std::uint16_t>(b + i));
}
}  // namespace

Mesh unitBox() {
    Mesh m;
    const float h = 0.5f;
    quad(m, {{h, -h, -h}, {h, h, -h}, {h, h, h}, {h, -h, h}}, {1, 0, 0});
    quad(m, {{-h, -h, h}, {-h, h, h}, {-h, h, -h}, {-h, -h, -h}}, {-1, 0, 0});
    quad(m, {{-h, h, -h}, {-h, h, h}, {h, h, h}, {h, h, -h}}, {0, 1, 0});
    quad(m, {{-h, -h, h}, {-h, -h, -h}, {h, -h, -h}, {h, -h, h}}, {0, -1, 0});
    quad(m, {{-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h}}, {0, 0, 1});
    quad(m, {{h, -h, -h}, {-h, -h, -h}, {-h, h, -h}, {h, h, -h}}, {0, 0, -1});
    return m;
}

// Both counts are divided by, so they must be at least 1. Rings run from the top pole (theta 0)
// down to the bottom one.
Mesh unitSphere(int rings, int segments) {
    Mesh m;
    for (int r = 0; r <= rings; ++r) {
        const float theta = kPi * static_cast<float>(r) / static_cast<float>(rings);
        // The last column repeats the first one's place, so that every row has segments + 1
        // vertices and the quads need no wrap-around.
        for (int s = 0; s <= segments; ++s) {
            const float phi = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
            const float nx = std::sin(theta) * std::cos(phi);
            const float ny = std::cos(theta);
            const float nz = std::sin(theta) * std::sin(phi);
            m.vertices.push_back({nx * 0.5f, ny * 0.5f, nz * 0.5f, nx, ny, nz});
        }
    }
    const int row = segments + 1;
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            // With 4 segments a row is 5 vertices, so ring 1, segment 2 gives a = 7 and b = 12
            // just below it. At the poles one triangle of each pair collapses to no area.
            const int a = r * row + s;
            const int b = a + row;
            // Going down the rings and round the segments: (a, a+1, b) faces outwards.
            for (int i : {a, a + 1, b, a + 1, b + 1, b})
                m.indices.push_back(static_cast<std::uint16_t>(i));
        }
    return m;
}

Mesh unitCylinder(int segments) {
    Mesh m;
    // Side: its own vertices so the normals stay smooth round and sharp at the rims.
    for (int s = 0; s <= segments; ++s) {
        const float phi = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
        const float x = std::cos(phi), z = std::sin(phi);
        m.vertices.push_back({x * 0.5f, 0.5f, z * 0.5f, x, 0, z});
        m.vertices.push_back({x * 0.5f, -0.5f, z * 0.5f, x, 0, z});
    }
    for (int s = 0; s < segments; ++s) {
        int a = 2 * s;  // top, then bottom, of this column
        for (int i : {a, a + 2, a + 1, a + 2, a + 3, a + 1})
            m.indices.push_back(static_cast<std::uint16_t>(i));
    }
    for (float y : {0.5f, -0.5f}) {
        // Caps follow the side's vertices: with 8 segments the side takes 0 to 17, the top centre
        // is 18 and its rim 19 to 27, the bottom centre 28.
        std::uint16_t centre = index(m);
        m.vertices.push_back({0, y, 0, 0, y * 2, 0});
        for (int s = 0; s <= segments; ++s) {
            const float phi = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
            m.vertices.push_back({std::cos(phi) * 0.5f, y, std::sin(phi) * 0.5f, 0, y * 2, 0});
        }
        for (int s = 0; s < segments; ++s) {
            // Growing phi runs clockwise seen from above, so the top cap swaps its rim vertices
            // while the bottom one keeps them in order.
            const int c = centre, a = centre + 1 + s;
            // Both caps face away from the middle.
            const int tri[3] = {c, y > 0 ? a + 1 : a, y > 0 ? a : a + 1};
            for (int i : tri) m.indices.push_back(static_cast<std::uint16_t>(i));
        }
    }
    return m;
}

}  // namespace aisle::sdl
