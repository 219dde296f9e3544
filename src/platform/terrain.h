#pragma once
// Ground shaped by a grid of heights and painted with layers (grass, gravel, sand ...). The
// data is an asset several terrains may share; a Terrain shows it at its object's position
// (the grid's first corner), and a TerrainCollider on the same object is the ground it stands
// for in the physics world.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/component.h"
#include "platform/handle.h"
#include "platform/math.h"
#include "platform/physics/physics_world.h"
#include "platform/render.h"

namespace aisle {

class Engine;
class TerrainCollider;

// One painted layer: the picture it lays on the ground.
struct TerrainLayer {
    Texture texture;
};

class TerrainData {
  public:
    // `size`: width along X, the height the heights may reach along Y, length along Z, in
    // world units. The heightmap has `heightmapResolution` samples a side spread over width and
    // length; the weight map `alphamapResolution` cells a side. Every cell starts painted wholly
    // with the first layer, the ground flat at height 0. Throws std::invalid_argument for sizes
    // that are not positive, fewer than 2 samples or 1 cell a side, or no layer.
    TerrainData(Vec3 size, int heightmapResolution, int alphamapResolution,
                std::vector<TerrainLayer> layers);

    Vec3 size() const { return size_; }
    int heightmapResolution() const { return heightmapResolution_; }
    int alphamapWidth() const { return alphamapResolution_; }   // cells along X (columns)
    int alphamapHeight() const { return alphamapResolution_; }  // cells along Z (rows)
    const std::vector<TerrainLayer>& layers() const { return layers_; }
    int layerCount() const { return static_cast<int>(layers_.size()); }

    // Heights in world units above the terrain's base, 0 .. size().y; sample (column, row)
    // sits at column * width / (resolution - 1) along X and row * length / (resolution - 1)
    // along Z. Throws std::out_of_range off the grid, std::invalid_argument for a height that is
    // not a finite number in range.
    float height(int column, int row) const;
    void setHeight(int column, int row, float height);
    // The ground's height at a point given from the terrain's corner (x along width, z along
    // length), between samples as the collider's two triangles per cell have it; clamped to the
    // grid's edge outside it.
    float heightAt(float x, float z) const;

    // The 1 x 1 block of the weight map at (column, row): one weight per layer, in layer order,
    // summing to 1. Empty outside the map.
    std::span<const float> weights(int column, int row) const;
    // Paints a cell: the weights (one per layer) are scaled to sum to 1. Throws
    // std::out_of_range off the map, std::invalid_argument for the wrong count, a negative or
    // non-finite weight, or all zero.
    void setWeights(int column, int row, std::span<const float> weights);
    // The weights of the cell under a world point, for a terrain whose grid starts at `corner`:
    // the cell found in 32-bit floats, truncating toward zero, and a point on the far edge
    // counting for the last cell (nearer cells for points off the map).
    std::span<const float> weightsUnder(Vec3 world, Vec3 corner) const;

    // The heights as the physics world's grid (one unit apart, stretched to the terrain's size
    // by `gridScale()`); made again after the heights change, so a collider holding the old one
    // keeps it until it is handed the new one.
    std::shared_ptr<const Heightfield> heightfield() const;
    Vec3 gridScale() const;

    // Counts every change of heights or weights (what draws it makes its mesh again).
    std::uint64_t revision() const { return revision_; }

  private:
    std::size_t sample(int column, int row) const;  // throws off the grid
    Vec3 size_;
    int heightmapResolution_;
    int alphamapResolution_;
    std::vector<TerrainLayer> layers_;
    std::vector<float> heights_;  // row by row
    std::vector<float> weights_;  // row by row, a layer's weight after another
    mutable std::shared_ptr<const Heightfield> grid_;
    std::uint64_t revision_ = 0;
};

// A terrain in the scene. Its data is shared (set it through setTerrainData, which also gives a
// TerrainCollider on the same object its ground); a terrain without data draws nothing.
class Terrain : public Component {
  public:
    const std::shared_ptr<TerrainData>& terrainData() const { return data_; }
    // Also after editing the data's heights, so the collider takes the new ground.
    void setTerrainData(std::shared_ptr<TerrainData> data);

    // The corner the grid starts at: the object's world position.
    Vec3 position() const;
    // The TerrainCollider on the same object; null when there is none.
    TerrainCollider* collider() const;

    // The layer weights of the weight-map cell under a world point, one per layer in layer
    // order; empty when the point lies outside the collider's bounding box (or there is no
    // collider or no data). The cell is found in 32-bit floats, truncating toward zero; a
    // point on the far edge counts for the last cell.
    std::span<const float> weightsAt(Vec3 world) const;

    // The scene's active terrain: the first enabled Terrain on a shown object, in scene order;
    // null when there is none. It walks the scene: look it up once and keep it.
    static Terrain* activeTerrain(const Engine& engine);

  protected:
    void awake() override;

  private:
    const std::optional<Aabb>& colliderBox(const TerrainCollider& c) const;

    std::shared_ptr<TerrainData> data_;
    mutable Ref<TerrainCollider> collider_;  // found once, looked for again when gone
    // The collider's box, worked out again only when the ground moved or changed: a foot asks
    // at every step.
    struct BoxFor {
        const TerrainCollider* collider = nullptr;
        std::shared_ptr<const Heightfield> grid;  // held, so its address stays its own
        Vec3 position, scale, gridScale, centre;
        Quat rotation;
        std::optional<Aabb> box;
    };
    mutable BoxFor box_;
};

}  // namespace aisle
