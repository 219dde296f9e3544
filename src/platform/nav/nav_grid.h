#pragma once
// A walkable area on a grid over the floor: each cell is walkable or not, with the floor's height
// there. Baked from the static colliders (a ray down finds the floor; a ball at body height finds
// what stands on it, grown by the agent's radius), and carved by obstacles while they are
// switched on. Paths go over walkable cells, eight ways, never cutting a blocked corner, then are
// pulled straight where the way between two corners is clear.
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "platform/math.h"
#include "platform/physics/physics_world.h"

namespace aisle {

class Physics;

struct NavSettings {
    // The box baked: floors between min.y and max.y, so max.y is the highest floor plus a step
    // (a wall reaching above it stands on the floor; one below it would be floor itself).
    Vec3 min{-10, -1, -10}, max{10, 0.5f, 10};
    float cellSize = 0.25f;     // metres
    float agentRadius = 0.35f;  // how far an agent keeps from what stands
    float agentHeight = 1.8f;
    float maxSlope = 40;                   // degrees: steeper ground is no floor
    float maxClimb = 0.4f;                 // the most the floor may rise from one cell to the next
    std::uint32_t layerMask = kAllLayers;  // what counts as floor and as standing in the way
};

class NavGrid {
  public:
    NavGrid() = default;
    // Reads the static colliders (no rigid body) in `physics` as they stand now.
    static NavGrid bake(Physics& physics, const NavSettings& settings);
    // A grid of `columns` x `rows` flat walkable cells at height `y`, for tests and open ground.
    static NavGrid open(const NavSettings& settings, float y = 0);

    const NavSettings& settings() const { return s_; }
    int columns() const { return columns_; }
    int rows() const { return rows_; }

    // The cell a point lies over; none outside the grid.
    std::optional<int> cellAt(Vec3 p) const;
    Vec3 centreOf(int cell) const;  // on the floor
    bool walkable(int cell) const { return open_[std::size_t(cell)] != 0; }
    bool walkable(Vec3 p) const;
    // The walkable cell centre nearest `p` within `radius`; none when there is none.
    std::optional<Vec3> nearestWalkable(Vec3 p, float radius = 2) const;

    // Blocks (carves) the cells whose centres lie in the turned box, grown by the agent's radius;
    // the returned id lifts it again. Each change bumps version().
    int carve(Vec3 centre, Quat rotation, Vec3 halfExtents);
    void uncarve(int id);
    std::uint64_t version() const { return version_; }

    // A path from `from` to `to` over walkable cells: its corners on the floor, `from` first and
    // `to` (or the nearest walkable point to it) last; none when there is no way.
    std::optional<std::vector<Vec3>> findPath(Vec3 from, Vec3 to) const;
    // Whether the straight way between two points crosses only walkable cells.
    bool clearLine(Vec3 a, Vec3 b) const;

  private:
    int index(int c, int r) const { return r * columns_ + c; }
    void cellsOf(Vec3 centre, Quat rotation, Vec3 halfExtents, std::vector<int>& out) const;

    NavSettings s_;
    int columns_ = 0, rows_ = 0;
    std::vector<std::uint8_t> baked_;    // walkable when baked
    std::vector<std::uint16_t> carved_;  // how many obstacles cover it now
    std::vector<std::uint8_t> open_;     // walkable now: baked so and not carved
    std::vector<float> height_;          // the floor's height at the centre
    struct Carving {
        int id;
        std::vector<int> cells;
    };
    std::vector<Carving> carvings_;
    int nextCarving_ = 1;
    std::uint64_t version_ = 0;
    // Scratch for the search, kept between calls so a path does not allocate them anew.
    mutable std::vector<float> cost_;
    mutable std::vector<int> from_;
    mutable std::vector<std::uint32_t> seen_;
    mutable std::uint32_t search_ = 0;
    mutable std::vector<std::pair<float, int>> heap_;
};

}  // namespace aisle
