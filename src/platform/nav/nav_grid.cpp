/*
 * Turns a box of the scene into a grid of cells and finds ways across it. bake() builds on open(),
 * then probes each cell with a ray and a stack of balls; carve() and uncarve() change the result
 * later. The queries read open_, which equals baked_ where carved_ is zero and is 0 elsewhere, so
 * a change to one must keep the others in step. findPath() snaps both ends to walkable cells,
 * searches with A*, keeps the turns and straightens them with clearLine(). It writes shared
 * scratch although const, so two searches on one grid must not run at once.
 */
#include "platform/nav/nav_grid.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/engine.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"

namespace aisle {

namespace {

NavGrid sized(const NavSettings& s) {
    // Each test is a negated comparison so that a NaN is refused too.
    if (!(s.cellSize > 0) || !(s.max.x > s.min.x) || !(s.max.z > s.min.z) ||
        !(s.max.y >= s.min.y) || !(s.agentRadius >= 0) || !(s.agentHeight > 0))
        throw std::invalid_argument("navigation settings: an empty box or a cell of no size");
    return {};
}

// Static: no rigid body carries it (a loose crate is no part of the floor or the walls).
bool isStatic(const ObjectRef& object) {
    const SceneObject* o = object.get();
    return o && !o->getInParent<Rigidbody>();
}

}  // namespace

NavGrid NavGrid::open(const NavSettings& settings, float y) {
    NavGrid g = sized(settings);
    g.s_ = settings;
    // Rounded up, so the last cell may stick out past max: a 20 m side at 0.25 m gives 80 columns,
    // 20.1 m gives 81.
    g.columns_ = std::max(1, int(std::ceil((settings.max.x - settings.min.x) / settings.cellSize)));
    g.rows_ = std::max(1, int(std::ceil((settings.max.z - settings.min.z) / settings.cellSize)));
    const std::size_t n = std::size_t(g.columns_) * std::size_t(g.rows_);
    g.baked_.assign(n, 1);
    g.carved_.assign(n, 0);
    g.height_.assign(n, y);
    g.open_.assign(n, 1);
    return g;
}

NavGrid NavGrid::bake(Physics& physics, const NavSettings& settings) {
    NavGrid g = open(settings, settings.min.y);
    // The upward part of a unit normal is the cosine of the slope: 40 degrees gives about 0.766,
    // and a smaller value is steeper ground.
    const float minUp = std::cos(settings.maxSlope * 3.14159265f / 180);
    // Also the step of the ball loop below, which would not advance with a radius of zero.
    const float r = std::max(settings.agentRadius, 0.01f);
    const float drop = settings.max.y - settings.min.y;
    for (int row = 0; row < g.rows_; ++row)
        for (int col = 0; col < g.columns_; ++col) {
            const int i = g.index(col, row);
            Vec3 top = g.centreOf(i);
            top.y = settings.max.y;
            auto hit = physics.raycast(top, {0, -1, 0}, drop, settings.layerMask);
            g.baked_[i] = g.open_[i] = 0;
            if (!hit || !isStatic(hit->object) || hit->normal.y < minUp) continue;
            g.height_[i] = hit->point.y;
            // Balls from just above the floor up to head height: anything static in them stands
            // in the way.
            bool clear = true;
            // The extra 5 cm keeps the lowest ball off the floor it stands over. For a floor at 0
            // and the default agent the centres go up from 0.4 m in steps of 0.35 m, no higher
            // than 1.8 m.
            for (float y = hit->point.y + r + 0.05f;
                 clear && y <= hit->point.y + settings.agentHeight; y += r) {
                for (const Overlap& o :
                     physics.overlapSphere({top.x, y, top.z}, r, settings.layerMask))
                    if (isStatic(o.object)) {
                        clear = false;
                        break;
                    }
            }
            g.baked_[i] = clear ? 1 : 0;
            g.open_[i] = g.baked_[i];
        }
    return g;
}

std::optional<int> NavGrid::cellAt(Vec3 p) const {
    if (columns_ == 0) return std::nullopt;
    const float fc = (p.x - s_.min.x) / s_.cellSize, fr = (p.z - s_.min.z) / s_.cellSize;
    // Checked before the casts, so a NaN or a far-off point never reaches int(). The far edges
    // count as outside.
    if (!(fc >= 0) || !(fr >= 0) || fc >= float(columns_) || fr >= float(rows_))
        return std::nullopt;
    return index(int(fc), int(fr));
}

Vec3 NavGrid::centreOf(int cell) const {
    const int c = cell % columns_, r = cell / columns_;
    return {s_.min.x + (float(c) + 0.5f) * s_.cellSize, height_[std::size_t(cell)],
            s_.min.z + (float(r) + 0.5f) * s_.cellSize};
}

bool NavGrid::walkable(Vec3 p) const {
    auto c = cellAt(p);
    return c && walkable(*c);
}

std::optional<Vec3> NavGrid::nearestWalkable(Vec3 p, float radius) const {
    if (walkable(p)) {
        Vec3 on = p;
        on.y = height_[std::size_t(*cellAt(p))];
        return on;
    }
    const int reach = int(std::ceil(radius / s_.cellSize));
    // The point may lie outside the grid, so floor is needed: -0.3 must give cell -1, where a cast
    // alone gives 0.
    const float fc = (p.x - s_.min.x) / s_.cellSize, fr = (p.z - s_.min.z) / s_.cellSize;
    const int c0 = int(std::floor(fc)), r0 = int(std::floor(fr));
    std::optional<Vec3> best;
    float bestD = radius * radius;
    for (int r = std::max(0, r0 - reach); r <= std::min(rows_ - 1, r0 + reach); ++r)
        for (int c = std::max(0, c0 - reach); c <= std::min(columns_ - 1, c0 + reach); ++c) {
            const int i = index(c, r);
            if (!walkable(i)) continue;
            const Vec3 q = centreOf(i);
            const float dx = q.x - p.x, dz = q.z - p.z, d = dx * dx + dz * dz;
            if (d <= bestD) {
                bestD = d;
                best = q;
            }
        }
    return best;
}

void NavGrid::cellsOf(Vec3 centre, Quat rotation, Vec3 half, std::vector<int>& out) const {
    // Height grows by the whole agent height, so an upright box hanging less than that above the
    // floor still blocks it.
    const Vec3 grown{half.x + s_.agentRadius, half.y + s_.agentHeight, half.z + s_.agentRadius};
    // The box's reach on the floor, then each cell centre in it tested in the box's own space.
    const float spread = std::sqrt(grown.x * grown.x + grown.z * grown.z);
    const Quat toBox = rotation.conjugate();
    for (float z = centre.z - spread; z <= centre.z + spread + s_.cellSize; z += s_.cellSize)
        for (float x = centre.x - spread; x <= centre.x + spread + s_.cellSize; x += s_.cellSize) {
            auto cell = cellAt({x, centre.y, z});
            if (!cell) continue;
            const Vec3 at = centreOf(*cell);
            const Vec3 local = toBox.rotate(at - centre);
            if (std::abs(local.x) <= grown.x && std::abs(local.z) <= grown.z &&
                std::abs(local.y) <= grown.y)
                out.push_back(*cell);
        }
    // Each cell must appear once, so that carved_ counts obstacles and not samples.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
}

int NavGrid::carve(Vec3 centre, Quat rotation, Vec3 halfExtents) {
    // Ids start at 1, which leaves 0 free to mean no carving.
    Carving k{nextCarving_++, {}};
    cellsOf(centre, rotation, halfExtents, k.cells);
    for (int c : k.cells) {
        ++carved_[std::size_t(c)];
        open_[std::size_t(c)] = 0;
    }
    carvings_.push_back(std::move(k));
    ++version_;
    return carvings_.back().id;
}

void NavGrid::uncarve(int id) {
    auto it = std::find_if(carvings_.begin(), carvings_.end(),
                           [id](const Carving& k) { return k.id == id; });
    if (it == carvings_.end()) return;
    for (int c : it->cells) {
        const std::size_t i = std::size_t(c);
        // Under two overlapping obstacles the count is 2; lifting one leaves 1 and the cell shut.
        // At 0 the baked value returns, so a cell that was never floor stays blocked.
        if (--carved_[i] == 0) open_[i] = baked_[i];
    }
    carvings_.erase(it);
    ++version_;
}

bool NavGrid::clearLine(Vec3 a, Vec3 b) const {
    // Samples a third of a cell apart: no cell the line crosses by more than a sliver is missed.
    const float dx = b.x - a.x, dz = b.z - a.z;
    const float length = std::sqrt(dx * dx + dz * dz);
    // At least one step, or two equal points would divide 0 by 0 below. With 0.25 m cells a 1 m
    // line takes 12 steps, so 13 points.
    const int steps = std::max(1, int(std::ceil(length / (s_.cellSize / 3))));
    for (int i = 0; i <= steps; ++i) {
        const float t = float(i) / float(steps);
        if (!walkable(Vec3{a.x + dx * t, a.y, a.z + dz * t})) return false;
    }
    return true;
}

std::optional<std::vector<Vec3>> NavGrid::findPath(Vec3 from, Vec3 to) const {
    auto start = nearestWalkable(from, s_.cellSize * 2);
    auto goal = nearestWalkable(to, std::max(2.f, s_.agentRadius * 4));
    if (!start || !goal) return std::nullopt;
    const int s = *cellAt(*start), g = *cellAt(*goal);
    const std::size_t n = baked_.size();
    if (seen_.size() != n) {
        seen_.assign(n, 0);
        cost_.assign(n, 0);
        from_.assign(n, -1);
    }
    // A cell's cost_ and from_ count only while its mark equals search_, so raising the number
    // forgets the last search without clearing the arrays.
    if (++search_ == 0) {  // wrapped: forget every mark
        std::fill(seen_.begin(), seen_.end(), 0);
        search_ = 1;
    }
    const int gc = g % columns_, gr = g / columns_;
    // A straight step costs 1 and a diagonal one 1.414, so 5 columns and 2 rows away is 5 + 2 *
    // 0.414 = 5.83, never more than the real cost.
    auto estimate = [&](int cell) {  // octile distance in cells
        const int dc = std::abs(cell % columns_ - gc), dr = std::abs(cell / columns_ - gr);
        return float(std::max(dc, dr)) + 0.41421356f * float(std::min(dc, dr));
    };
    // A binary heap of (estimate, cell) kept between calls, smallest estimate on top.
    std::vector<std::pair<float, int>>& open = heap_;
    open.clear();
    const std::greater<> later;
    auto push = [&](float f, int cell) {
        open.push_back({f, cell});
        std::push_heap(open.begin(), open.end(), later);
    };
    seen_[std::size_t(s)] = search_;
    cost_[std::size_t(s)] = 0;
    from_[std::size_t(s)] = -1;
    push(estimate(s), s);
    // With both ends in one cell the search is skipped and the path is just the two points.
    bool found = s == g;
    while (!open.empty() && !found) {
        std::pop_heap(open.begin(), open.end(), later);
        const auto [f, cell] = open.back();
        open.pop_back();
        const float here = cost_[std::size_t(cell)];
        // A cheaper way to a cell pushes it again instead of moving the old entry, which then
        // carries too high an estimate. The margin absorbs float rounding.
        if (f > here + estimate(cell) + 1e-4f) continue;  // a stale entry
        const int c = cell % columns_, r = cell / columns_;
        for (int dr = -1; dr <= 1; ++dr)
            for (int dc = -1; dc <= 1; ++dc) {
                if (dc == 0 && dr == 0) continue;
                const int nc = c + dc, nr = r + dr;
                if (nc < 0 || nr < 0 || nc >= columns_ || nr >= rows_) continue;
                const int next = index(nc, nr);
                if (!walkable(next)) continue;
                if (std::abs(height_[std::size_t(next)] - height_[std::size_t(cell)]) > s_.maxClimb)
                    continue;
                // A diagonal step needs both cells beside it: no squeezing past a corner.
                if (dc != 0 && dr != 0 &&
                    (!walkable(index(c + dc, r)) || !walkable(index(c, r + dr))))
                    continue;
                const float step = (dc != 0 && dr != 0) ? 1.41421356f : 1.f;
                const float cost = here + step;
                const std::size_t ni = std::size_t(next);
                if (seen_[ni] == search_ && cost_[ni] <= cost) continue;
                seen_[ni] = search_;
                cost_[ni] = cost;
                from_[ni] = cell;
                if (next == g) found = true;
                push(cost + estimate(next), next);
            }
    }
    if (!found) return std::nullopt;
    // The cells where the way turns, then the two ends: a straight run needs no corner between.
    std::vector<int> run;
    for (int cell = g; cell != -1; cell = from_[std::size_t(cell)]) run.push_back(cell);
    std::reverse(run.begin(), run.end());
    std::vector<Vec3> cells{*start};
    for (std::size_t i = 1; i + 1 < run.size(); ++i) {
        const int a = run[i - 1], b = run[i], c = run[i + 1];
        // Equal index differences mean the same direction: with 80 columns a step right is 1 and a
        // diagonal one to the next row is 81, so the cell between them is kept as a turn.
        if (b - a != c - b) cells.push_back(centreOf(b));
    }
    cells.push_back(*goal);
    // Pulled straight: from each corner on to the furthest one still in clear sight.
    std::vector<Vec3> path{cells.front()};
    std::size_t at = 0;
    while (at + 1 < cells.size()) {
        std::size_t next = at + 1;
        // Furthest first. When none of these is in sight the next corner is taken without a test,
        // so the loop moves on each time.
        for (std::size_t j = cells.size() - 1; j > at + 1; --j)
            if (clearLine(cells[at], cells[j])) {
                next = j;
                break;
            }
        path.push_back(cells[next]);
        at = next;
    }
    return path;
}

}  // namespace aisle
