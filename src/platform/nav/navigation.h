#pragma once
// Navigation on a scene: a NavSurface bakes the walkable area from the static colliders when it
// starts; NavObstacles carve it while they are switched on (a door swinging shut closes its
// doorway, one held open frees it); NavAgents find their way across it.
#include <optional>
#include <vector>

#include "platform/component.h"
#include "platform/handle.h"
#include "platform/math.h"
#include "platform/nav/nav_grid.h"

namespace aisle {

class NavSurface : public Component {
  public:
    NavSettings settings;

    // The grid as baked at start (an empty one before).
    NavGrid& grid() { return grid_; }
    const NavGrid& grid() const { return grid_; }
    bool baked() const { return baked_; }
    // Bakes again from the colliders as they stand now (the carvings are lost: obstacles carve
    // again on their next update).
    void bake();

    // The first shown surface of the engine's scene; null when there is none.
    static NavSurface* find(Engine& engine);

  protected:
    void start() override;

  private:
    NavGrid grid_;
    bool baked_ = false;
    std::uint64_t bakes_ = 0;
    friend class NavObstacle;
};

// A box (centred on its object, turned with it) that blocks the walkable area while the
// component is on and its object shown, following the object as it moves.
class NavObstacle : public Component {
  public:
    static constexpr unsigned kPhases = kLateUpdate;
    Vec3 size{1, 2, 1};  // the box, in the object's own space before its scale
    Vec3 centre{};

    bool carving() const { return carving_ != 0; }

  protected:
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    void lateUpdate() override;

  private:
    void lift();
    void place(NavSurface& surface);
    Ref<NavSurface> surface_;
    int carving_ = 0;
    std::uint64_t bakes_ = 0;
    Vec3 at_{};
    Quat turned_{};
};

// Finds its way to a destination and tells (or walks) its object along it. With `drive` it moves
// its object itself, at `speed` over the floor in scaled time; otherwise whatever moves the body
// (a character's motor) reads desiredDirection(). It plans again when the area changes.
class NavAgent : public Component {
  public:
    static constexpr unsigned kPhases = kUpdate;
    float speed = 3;                // m/s, with `drive`
    float stoppingDistance = 0.3f;  // this near the destination counts as there
    bool drive = false;

    // False when there is no surface or no way there; the agent then stands.
    bool setDestination(Vec3 target);
    void stop();
    bool hasPath() const { return !corners_.empty(); }
    bool arrived() const { return arrived_; }
    // The corners still ahead, the next first.
    const std::vector<Vec3>& corners() const { return corners_; }
    // A flat unit direction towards the next corner; zero when standing.
    Vec3 desiredDirection() const;
    float remainingDistance() const;

  protected:
    void update() override;

  private:
    bool plan();
    NavSurface* surface();
    Ref<NavSurface> surface_;
    std::optional<Vec3> destination_;
    std::vector<Vec3> corners_;
    std::uint64_t version_ = 0;
    bool arrived_ = false;
};

}  // namespace aisle
