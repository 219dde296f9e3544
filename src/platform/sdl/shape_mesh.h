#pragma once
// Unit meshes for the scene's shapes, built on the CPU (no GL here, so tests can check them):
// the box has sides of 1, the sphere a diameter of 1, the cylinder a diameter and height of 1
// along Y. Triangles wind counter-clockwise seen from outside.
#include <cstdint>
#include <vector>

namespace aisle::sdl {

struct MeshVertex {
    float px, py, pz;
    float nx, ny, nz;
};

struct Mesh {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint16_t> indices;
};

Mesh unitBox();
Mesh unitSphere(int rings, int segments);
Mesh unitCylinder(int segments);

}  // namespace aisle::sdl
