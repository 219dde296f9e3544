/*
 * Makes coloured box props with optional colliders, adds materials to them, and builds floor
 * pieces whose collider is placed apart from the drawn box.
 */
#include "content/props.h"

#include "platform/engine.h"
#include "platform/physics/colliders.h"
#include "platform/render.h"

namespace aisle::content {

SceneObject& solid(Engine& e, std::string name, SceneObject* parent, Vec3 at, Vec3 size, Color c,
                   std::string shading, bool collides) {
    SceneObject& o = e.createObject(std::move(name), parent);
    o.setLocalPosition(at);
    o.add<MeshShape>(ShapeKind::Box, size, c, std::move(shading));
    if (collides) o.add<BoxCollider>(size);
    return o;
}

SceneObject& madeOf(SceneObject& prop, std::string material, std::string texture) {
    Material m{std::move(material), std::nullopt};
    if (!texture.empty()) m.mainTexture = Texture{std::move(texture), {1, 1, 1, 1}};
    // The prop must already have a MeshShape, as one made by solid does.
    prop.get<MeshShape>()->addMaterial(std::move(m));
    return prop;
}

SceneObject& floorPiece(Engine& e, std::string name, SceneObject* parent, Vec3 centre, Vec3 size,
                        Color c, std::string shading, float raise) {
    // Drawn from `raise` down by its thickness; its collider a floor's 10 cm below y = 0.
    const float drawnAt = raise - size.y / 2;
    // solid adds no collider here, since its own would follow the drawn height.
    SceneObject& o = solid(e, std::move(name), parent, {centre.x, drawnAt, centre.z}, size, c,
                           std::move(shading), false);
    // The offset cancels drawnAt: raise 0.02 and thickness 0.1 draw at -0.03, so the offset is
    // -0.02 and the collider's top lands at 0.
    o.add<BoxCollider>(Vec3{size.x, 0.1f, size.z}, Vec3{0, -0.05f - drawnAt, 0});
    return o;
}

}  // namespace aisle::content
