#pragma once
// The third-person camera's states: distances, limits and look points by name, grouped in a list
// shared by every camera that uses it.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"

namespace aisle {

enum class TPCameraMode : std::int32_t { FreeDirectional = 0, FixedAngle = 1, FixedPoint = 2 };

struct LookPoint {
    std::string pointName;
    Vec3 positionPoint{};
    Vec3 eulerAngle{};  // degrees
    bool freeRotation = false;
};

struct TPCameraState {
    explicit TPCameraState(std::string name) : Name(std::move(name)) {}

    std::string Name;
    float forward = -1;
    float right = 0.35f;
    float defaultDistance = 1.5f;
    float maxDistance = 3;
    float minDistance = 0.5f;
    float height = 1.5f;
    float smoothFollow = 10;
    float yMinLimit = -40;  // degrees
    float yMaxLimit = 80;
    float xMinLimit = -360;
    float xMaxLimit = 360;
    Vec3 rotationOffSet{};
    float cullingHeight = 1;
    float cullingMinDist = 0.1f;
    bool useZoom = false;
    Vec2 fixedAngle{};
    std::vector<LookPoint> lookPoints;
    TPCameraMode cameraMode = TPCameraMode::FreeDirectional;

    // The look point named so; null when the state has none.
    const LookPoint* lookPoint(std::string_view name) const {
        for (const LookPoint& p : lookPoints)
            if (p.pointName == name) return &p;
        return nullptr;
    }
};

// A data asset: one list shared by every camera that refers to it.
struct TPCameraListData {
    std::string Name;
    std::vector<TPCameraState> tpCameraStates{TPCameraState("Default")};

    // The state named so; null when the list has none.
    const TPCameraState* state(std::string_view name) const {
        for (const TPCameraState& s : tpCameraStates)
            if (s.Name == name) return &s;
        return nullptr;
    }
};
using CameraListPtr = std::shared_ptr<const TPCameraListData>;

}  // namespace aisle
