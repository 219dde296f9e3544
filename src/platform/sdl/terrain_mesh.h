#pragma once
// A terrain as one mesh, built on the CPU (tests check it without a GPU): a vertex at every
// corner of the weight map's cells, at the ground's height there, coloured by the layers'
// colours blended by their weights in the cells around it. In the terrain's own frame: its
// corner at the origin, X along its width, Z along its length. Triangles wind counter-clockwise
// seen from above.
#include <cstdint>
#include <vector>

#include "platform/math.h"
#include "platform/ui/graphic.h"

namespace aisle {
class TerrainData;
}

namespace aisle::sdl {

struct TerrainVertex {
    float px, py, pz;
    float nx, ny, nz;
    float r, g, b, a;
};

struct TerrainMesh {
    std::vector<TerrainVertex> vertices;
    std::vector<std::uint32_t> indices;
    int columns = 0, rows = 0;  // vertices a row, rows of vertices
};

// The layers' colours mixed by a cell's weights.
Color blendedColor(const TerrainData& data, int column, int row);

TerrainMesh terrainMesh(const TerrainData& data);

}  // namespace aisle::sdl
