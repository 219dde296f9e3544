/*
 * Holds a square grid of heights and a square map of layer weights, and answers what the ground is
 * at a point. Edits bump revision_, and a height edit also drops the cached Heightfield, which
 * heightfield() rebuilds from the current heights when next asked. The collider takes that grid
 * only through setTerrainData, so after editing heights the data has to be set again. Weight
 * queries start at a world point, pass the collider's cached box and end in weightsUnder, which
 * picks one cell.
 */
#include "platform/terrain.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "platform/engine.h"
#include "platform/physics/colliders.h"
#include "platform/scene_object.h"

namespace aisle {

namespace {

bool positive(float v) {
    // isfinite also turns away infinity, which a plain comparison with zero would let through.
    return std::isfinite(v) && v > 0;
}

std::string at(int column, int row) {
    return "(" + std::to_string(column) + ", " + std::to_string(row) + ")";
}

}  // namespace

TerrainData::TerrainData(Vec3 size, int heightmapResolution, int alphamapResolution,
                         std::vector<TerrainLayer> layers)
    : size_(size),
      heightmapResolution_(heightmapResolution),
      alphamapResolution_(alphamapResolution),
      layers_(std::move(layers)) {
    if (!positive(size.x) || !positive(size.y) || !positive(size.z))
        throw std::invalid_argument("a terrain's width, height and length must be positive");
    if (heightmapResolution < 2)
        throw std::invalid_argument("a terrain's heightmap needs at least 2 samples a side");
    if (alphamapResolution < 1)
        throw std::invalid_argument("a terrain's weight map needs at least 1 cell a side");
    // Tests the member, since the parameter was moved from in the initialiser list.
    if (layers_.empty()) throw std::invalid_argument("a terrain needs at least one layer");
    const auto samples = static_cast<std::size_t>(heightmapResolution);
    const auto cells = static_cast<std::size_t>(alphamapResolution);
    heights_.assign(samples * samples, 0.f);
    weights_.assign(cells * cells * layers_.size(), 0.f);
    // A cell's weights lie side by side, so the first layer's entries are one layer count apart:
    // with 3 layers, indices 0, 3, 6 and so on.
    for (std::size_t c = 0; c < cells * cells; ++c) weights_[c * layers_.size()] = 1;
}

// Every access to heights_ by column and row gets its index here, so the bounds check sits in one
// place. Rows follow one another: at resolution 5, sample (2, 3) is 3 * 5 + 2 = 17.
std::size_t TerrainData::sample(int column, int row) const {
    if (column < 0 || row < 0 || column >= heightmapResolution_ || row >= heightmapResolution_)
        throw std::out_of_range("heightmap sample " + at(column, row) + " is off the grid");
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(heightmapResolution_) +
           static_cast<std::size_t>(column);
}

float TerrainData::height(int column, int row) const {
    return heights_[sample(column, row)];
}

void TerrainData::setHeight(int column, int row, float height) {
    const std::size_t i = sample(column, row);
    // Both checks come before the write, so a rejected height leaves the grid, the cache and the
    // revision as they were.
    if (!std::isfinite(height) || height < 0 || height > size_.y)
        throw std::invalid_argument("terrain height " + std::to_string(height) + " at " +
                                    at(column, row) + " is outside 0 .. " +
                                    std::to_string(size_.y));
    heights_[i] = height;
    // Lets go of this object's reference only; a collider still holding the old grid keeps it
    // alive and unchanged.
    grid_.reset();
    ++revision_;
}

float TerrainData::heightAt(float x, float z) const {
    const int last = heightmapResolution_ - 1;
    // Turns a distance into sample units. With width 100 and 5 samples, x = 30 gives gx = 1.2, so
    // column 1 and u = 0.2.
    const float gx = std::clamp(x / size_.x * static_cast<float>(last), 0.f, float(last));
    const float gz = std::clamp(z / size_.z * static_cast<float>(last), 0.f, float(last));
    // Stops one short of the last sample so that c + 1 and r + 1 exist. In that same grid x = 100
    // gives gx = 4, column 3 and u = 1, which lands exactly on the last sample.
    const int c = std::min(static_cast<int>(gx), last - 1),
              r = std::min(static_cast<int>(gz), last - 1);
    const float u = gx - static_cast<float>(c), v = gz - static_cast<float>(r);
    const float h00 = height(c, r), h10 = height(c + 1, r), h01 = height(c, r + 1),
                h11 = height(c + 1, r + 1);
    // Each cell is cut from its (column + 1, row) corner to its (column, row + 1) one.
    if (u + v <= 1) return h00 + u * (h10 - h00) + v * (h01 - h00);
    // The far triangle is measured back from h11. With corners h00 = 0, h10 = 2, h01 = 4, h11 = 10
    // and u = v = 0.75, this is 10 - 1.5 - 2 = 6.5. Where u + v = 1 both formulas reduce to u *
    // h10 + v * h01, so the ground has no step along the cut.
    return h11 + (1 - u) * (h01 - h11) + (1 - v) * (h10 - h11);
}

std::span<const float> TerrainData::weights(int column, int row) const {
    if (column < 0 || row < 0 || column >= alphamapResolution_ || row >= alphamapResolution_)
        return {};
    const std::size_t n = layers_.size();
    const std::size_t cell =
        static_cast<std::size_t>(row) * static_cast<std::size_t>(alphamapResolution_) +
        static_cast<std::size_t>(column);
    // A view into weights_, not a copy: later painting shows through it, and it must not outlive
    // this data.
    return {weights_.data() + cell * n, n};
}

void TerrainData::setWeights(int column, int row, std::span<const float> weights) {
    if (column < 0 || row < 0 || column >= alphamapResolution_ || row >= alphamapResolution_)
        throw std::out_of_range("weight-map cell " + at(column, row) + " is off the map");
    if (weights.size() != layers_.size())
        throw std::invalid_argument("a terrain cell takes " + std::to_string(layers_.size()) +
                                    " weights, not " + std::to_string(weights.size()));
    // The whole input is checked and summed before anything is stored, so a throw leaves the
    // cell's old weights in place.
    float sum = 0;
    for (float w : weights) {
        if (!std::isfinite(w) || w < 0)
            throw std::invalid_argument("terrain weights must be finite and not negative");
        sum += w;
    }
    if (!(sum > 0)) throw std::invalid_argument("a terrain cell needs some weight");
    const std::size_t first =
        (static_cast<std::size_t>(row) * static_cast<std::size_t>(alphamapResolution_) +
         static_cast<std::size_t>(column)) *
        layers_.size();
    // Dividing by the sum keeps each cell's total at 1, up to rounding: 1 and 3 are stored as 0.25
    // and 0.75.
    for (std::size_t i = 0; i < weights.size(); ++i) weights_[first + i] = weights[i] / sum;
    ++revision_;
}

std::shared_ptr<const Heightfield> TerrainData::heightfield() const {
    // Callers share one grid until setHeight drops it. A grid is never edited once handed out,
    // which lets colliderBox detect new heights by comparing pointers.
    if (!grid_) {
        auto g = std::make_shared<Heightfield>();
        g->rows = g->columns = heightmapResolution_;
        g->cellSize = 1;
        // The limits are the range setHeight allows, not the lowest and highest samples in use.
        g->minHeight = 0;
        g->maxHeight = size_.y;
        g->heights = heights_;
        grid_ = std::move(g);
    }
    return grid_;
}

// There is one gap fewer than there are samples: width 100 with 5 samples gives 100 / 4 = 25 along
// X. Y stays 1 because heights are already in world units.
Vec3 TerrainData::gridScale() const {
    const auto cells = static_cast<float>(heightmapResolution_ - 1);
    return {size_.x / cells, 1, size_.z / cells};
}

// --- the component ----------------------------------------------------------------------------

void Terrain::setTerrainData(std::shared_ptr<TerrainData> data) {
    // Stored even when there is no collider yet, so awake() can hand it over later. Null data
    // takes the collider's grid away and resets its scale.
    data_ = std::move(data);
    if (TerrainCollider* c = collider()) {
        c->heightfield = data_ ? data_->heightfield() : nullptr;
        c->gridScale = data_ ? data_->gridScale() : Vec3{1, 1, 1};
        c->centre = {};
    }
}

void Terrain::awake() {
    // A collider added after the data was set still gets its ground.
    if (data_) setTerrainData(data_);
}

Vec3 Terrain::position() const {
    return object().position();
}

TerrainCollider* Terrain::collider() const {
    // Only a found collider is remembered; while there is none, each call searches the object
    // again.
    if (TerrainCollider* c = collider_.get()) return c;
    TerrainCollider* c = object().get<TerrainCollider>();
    if (c) collider_ = c->refAs<TerrainCollider>();
    return c;
}

std::span<const float> Terrain::weightsAt(Vec3 world) const {
    const TerrainData* d = data_.get();
    const TerrainCollider* c = collider();
    if (!d || !c) return {};
    const std::optional<Aabb>& box = colliderBox(*c);
    // The box has height as well, so a point far above or below the ground gets no weights even
    // when its x and z are over the map.
    if (!box || !box->contains(world)) return {};
    return d->weightsUnder(world, position());
}

std::span<const float> TerrainData::weightsUnder(Vec3 world, Vec3 corner) const {
    // With width 100 and 4 cells, an offset of 30 gives 1.2 and so column 1; an offset of 100
    // gives 4, which the clamp below brings back to 3.
    const int column =
        static_cast<int>((world.x - corner.x) / size_.x * static_cast<float>(alphamapWidth()));
    const int row =
        static_cast<int>((world.z - corner.z) / size_.z * static_cast<float>(alphamapHeight()));
    return weights(std::clamp(column, 0, alphamapWidth() - 1),
                   std::clamp(row, 0, alphamapHeight() - 1));
}

const std::optional<Aabb>& Terrain::colliderBox(const TerrainCollider& c) const {
    const SceneObject& o = c.object();
    const Vec3 position = o.position(), scale = o.lossyScale();
    const Quat rotation = o.rotation();
    BoxFor& b = box_;
    // Compares the collider's placement, scaling and grid with those the box was computed from. A
    // new input that affects bounds() has to be added here and to BoxFor, or a stale box is
    // returned.
    const bool same = b.collider == &c && b.grid == c.heightfield && b.position == position &&
                      b.scale == scale && b.rotation == rotation && b.gridScale == c.gridScale &&
                      b.centre == c.centre;
    if (!same)
        b = {&c, c.heightfield, position, scale, c.gridScale, c.centre, rotation, c.bounds()};
    // Refers to the single cached entry, which the next call may overwrite.
    return b.box;
}

Terrain* Terrain::activeTerrain(const Engine& engine) {
    Terrain* found = nullptr;
    engine.forEachObject([&](SceneObject& o) {
        // The walk is not cut short after a match; later objects are just skipped, which keeps the
        // first one found.
        if (found || !o.activeInHierarchy()) return;
        if (Terrain* t = o.get<Terrain>(); t && t->enabled()) found = t;
    });
    return found;
}

}  // namespace aisle
