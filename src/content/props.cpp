#include "content/props.h"

#include "platform/engine.h"
#include "platform/physics/colliders.h"
#include "platform/render.h"

namespace aisle::content {

SceneObject& solid(Engine& e, std::string name, SceneObject* parent, Vec3 at, Vec3 size, Color c,
                   std::string material, bool collides) {
    SceneObject& o = e.createObject(std::move(name), parent);
    o.setLocalPosition(at);
    o.add<MeshShape>(ShapeKind::Box, size, c, std::move(material));
    if (collides) o.add<BoxCollider>(size);
    return o;
}

}  // namespace aisle::content
