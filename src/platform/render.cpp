/*
 * Looks up a renderer's materials and textures, projects world points to pixels through a camera,
 * and picks the camera in use; missing things come back as null.
 */
#include "platform/render.h"

#include <cmath>

#include "platform/engine.h"
#include "platform/scene_object.h"

namespace aisle {

const Material* Renderer::material(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= materials_.size()) return nullptr;
    return &materials_[static_cast<std::size_t>(index)];
}

const std::string* Renderer::mainTextureName(int index) const {
    const Material* m = material(index);
    return m && m->mainTexture ? &m->mainTexture->name : nullptr;
}

Vec3 Camera::worldToScreen(Vec3 world, Screen screen) const {
    const SceneObject& o = object();
    const Quat r = o.rotation();
    const Vec3 d = world - o.position();
    const float x = d.dot(r.rotate({1, 0, 0})), y = d.dot(r.rotate({0, 1, 0}));
    const float z = d.dot(r.rotate({0, 0, 1}));
    const float w = static_cast<float>(screen.width), h = static_cast<float>(screen.height);
    // Half the vertical angle in radians: 60 degrees gives 1 / tan(30 degrees) = 1.732.
    const float f = 1 / std::tan(fieldOfView * 3.14159265f / 360);
    // Keeps the sign of z, so points behind the camera come out mirrored, while a depth near 0
    // becomes 1e-6 to avoid dividing by it.
    const float depth = std::fabs(z) > 1e-6f ? z : 1e-6f;
    const float ndcX = x * f * (h / w) / depth, ndcY = y * f / depth;
    return {(ndcX + 1) / 2 * w, (ndcY + 1) / 2 * h, z};
}

Camera* mainCamera(const Engine& engine) {
    Camera* found = nullptr;
    engine.forEachObject([&](SceneObject& o) {
        if (found || !o.activeInHierarchy()) return;
        if (Camera* c = o.get<Camera>(); c && c->enabled()) found = c;
    });
    return found;
}

}  // namespace aisle
