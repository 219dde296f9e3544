/*
 * Turns terrain data into one indexed grid mesh. The weight map's cells are blended to colours
 * first, then each grid corner gets its height, a normal from the slope and the mean colour of the
 * cells around it, and finally each cell becomes two triangles. Vertices are stored row by row,
 * and the index step depends on that order.
 */
#include "platform/sdl/terrain_mesh.h"

#include <algorithm>
#include <cmath>

#include "platform/terrain.h"

namespace aisle::sdl {

// Weights are used as they come, without normalising, so they should sum to 1 to keep the
// brightness. Weight i belongs to layer i; alpha stays 1 whatever the layers hold.
Color blendedColor(const TerrainData& data, int column, int row) {
    const auto weights = data.weights(column, row);
    Color c{0, 0, 0, 1};
    for (std::size_t i = 0; i < weights.size(); ++i) {
        const Color& l = data.layers()[i].texture.color;
        c.r += weights[i] * l.r;
        c.g += weights[i] * l.g;
        c.b += weights[i] * l.b;
    }
    return c;
}

TerrainMesh terrainMesh(const TerrainData& data) {
    TerrainMesh m;
    const int cellsX = data.alphamapWidth(), cellsZ = data.alphamapHeight();
    // Corners outnumber cells by one each way: a 2 by 2 map gives 9 vertices and 24 indices. Both
    // map sides must be above zero, as the steps divide by them.
    m.columns = cellsX + 1;
    m.rows = cellsZ + 1;
    const Vec3 size = data.size();
    const float stepX = size.x / static_cast<float>(cellsX);
    const float stepZ = size.z / static_cast<float>(cellsZ);
    // Each cell's colour once, then a corner takes the mean of the cells it touches.
    std::vector<Color> cells;
    cells.reserve(static_cast<std::size_t>(cellsX) * static_cast<std::size_t>(cellsZ));
    for (int r = 0; r < cellsZ; ++r)
        for (int c = 0; c < cellsX; ++c) cells.push_back(blendedColor(data, c, r));
    auto cell = [&](int c, int r) -> const Color& {
        // Must match the filling order above: rows outside, columns inside.
        return cells[static_cast<std::size_t>(r) * static_cast<std::size_t>(cellsX) +
                     static_cast<std::size_t>(c)];
    };
    m.vertices.reserve(static_cast<std::size_t>(m.columns) * static_cast<std::size_t>(m.rows));
    for (int r = 0; r < m.rows; ++r) {
        for (int c = 0; c < m.columns; ++c) {
            const float x = static_cast<float>(c) * stepX, z = static_cast<float>(r) * stepZ;
            // The slope from the heights half a step either way.
            const float dx =
                (data.heightAt(x + stepX / 2, z) - data.heightAt(x - stepX / 2, z)) / stepX;
            // The two samples lie one whole step apart, hence the division by the step. On the
            // border one of them falls outside the terrain, so heightAt has to answer there too.
            const float dz =
                (data.heightAt(x, z + stepZ / 2) - data.heightAt(x, z - stepZ / 2)) / stepZ;
            // Ground rising along X leans its normal back towards -X: a slope of 0.5 gives (-0.5,
            // 1, 0) before normalising.
            const Vec3 n = Vec3{-dx, 1, -dz}.normalized();
            Color sum{0, 0, 0, 1};
            int around = 0;
            // The limits clip to the map, leaving 1 cell at a corner of the terrain, 2 along an
            // edge and 4 inside, so around is never zero.
            for (int rr = std::max(r - 1, 0); rr <= std::min(r, cellsZ - 1); ++rr)
                for (int cc = std::max(c - 1, 0); cc <= std::min(c, cellsX - 1); ++cc) {
                    const Color& k = cell(cc, rr);
                    sum.r += k.r;
                    sum.g += k.g;
                    sum.b += k.b;
                    ++around;
                }
            const float f = 1.f / static_cast<float>(around);
            m.vertices.push_back(
                {x, data.heightAt(x, z), z, n.x, n.y, n.z, sum.r * f, sum.g * f, sum.b * f, 1});
        }
    }
    // With 3 columns, column 1 of row 2 is vertex 7. Indices are 32-bit because a 512 by 512 map
    // already has 263169 corners.
    auto at = [&](int c, int r) { return static_cast<std::uint32_t>(r * m.columns + c); };
    m.indices.reserve(static_cast<std::size_t>(cellsX) * static_cast<std::size_t>(cellsZ) * 6);
    for (int r = 0; r < cellsZ; ++r)
        for (int c = 0; c < cellsX; ++c)
            for (std::uint32_t i : {at(c, r), at(c, r + 1), at(c + 1, r), at(c + 1, r),
                                    at(c, r + 1), at(c + 1, r + 1)})
                m.indices.push_back(i);
    return m;
}

}  // namespace aisle::sdl
