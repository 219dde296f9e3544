#include "platform/app_events.h"

#include <vector>

#include "platform/engine.h"

namespace aisle {

void broadcast(Engine& engine, std::string_view op, const Arg& arg) {
    // Receivers may show, hide or destroy objects: collect handles first, resolve each later.
    std::vector<ObjectRef> targets;
    engine.forEachObject([&](SceneObject& o) {
        if (o.activeInHierarchy()) targets.push_back(o.ref());
    });
    const OpId id = engine.op(op);
    for (const ObjectRef& r : targets)
        if (SceneObject* o = r.get(); o && o->activeInHierarchy()) o->sendMessage(id, arg);
}

void applicationPaused(Engine& engine, bool paused) {
    engine.trace().event("focus", {{"paused", paused}});
    broadcast(engine, ApplicationPause, paused);
}

}  // namespace aisle
