#pragma once
// A scene object: name, tag, layer, active flags, a place in the hierarchy, a transform and the
// components it carries. Owned by the engine; reach it across frames only through an ObjectRef.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

#include "platform/component.h"
#include "platform/component_list.h"
#include "platform/handle.h"
#include "platform/math.h"
#include "platform/name_pool.h"

namespace aisle {

class Engine;

class SceneObject {
  public:
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;
    ~SceneObject();

    Engine& engine() const { return *engine_; }
    // The handle table is the engine's, so this wants engine.h where it is used.
    template <class E = Engine>
    ObjectRef ref() const {
        return {&static_cast<const E*>(engine_)->objects_, id_};
    }

    const std::string& name() const { return name_->text; }
    void setName(std::string_view name);
    const std::string& tag() const { return tag_->text; }
    void setTag(std::string_view tag);
    bool compareTag(std::string_view tag) const { return tag_->text == tag; }
    int layer() const { return layer_; }
    void setLayer(int layer) { layer_ = layer; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool on);

    // Hierarchy.
    SceneObject* parent() const { return parent_; }
    const std::vector<SceneObject*>& children() const { return children_; }
    SceneObject* root();
    void setParent(SceneObject* parent, bool keepWorldPlacement = true);
    // Moves it after its siblings (in scene order, so a UI element draws over them).
    void setAsLastSibling();
    // A descendant by a relative path of names ("Canvas/Demand"), active or not.
    SceneObject* find(std::string_view path) const;
    SceneObject* child(std::string_view name) const;
    // Names from the scene root joined by '/'.
    std::string path() const;
    bool isAncestorOf(const SceneObject& other) const;

    // Transform.
    Vec3 localPosition() const { return localPosition_; }
    Quat localRotation() const { return localRotation_; }
    Vec3 localScale() const { return localScale_; }
    void setLocalPosition(Vec3 p) {
        localPosition_ = p;
        moved();
    }
    void setLocalRotation(Quat q) {
        localRotation_ = q.normalized();
        moved();
    }
    void setLocalScale(Vec3 s) {
        localScale_ = s;
        moved();
    }
    Vec3 position() const { return world().position; }
    Quat rotation() const { return world().rotation; }
    Vec3 lossyScale() const { return world().scale; }
    void setPosition(Vec3 world);
    void setRotation(Quat world);
    Vec3 transformPoint(Vec3 local) const;
    Vec3 inverseTransformPoint(Vec3 world) const;
    Vec3 forward() const { return rotation().rotate({0, 0, 1}); }
    Vec3 right() const { return rotation().rotate({1, 0, 0}); }
    Vec3 up() const { return rotation().rotate({0, 1, 0}); }

    // Components. add() registers the type on first use under its C++ name unless the engine
    // already knows it; addAs() names the registered type explicitly (one class, many names).
    template <class T, class... A>
    T& add(A&&... args);
    template <class T, class... A>
    T& addAs(std::string_view typeName, A&&... args);
    template <class T>
    T* get() const;
    template <class T>
    std::vector<T*> getAll() const;
    template <class T>
    T* getInParent() const;  // this object, then its ancestors
    template <class T>
    T* getInChildren(bool includeInactive = false) const;  // this object, then descendants
    template <class T>
    std::vector<T*> getAllInChildren(bool includeInactive = false) const;
    // By registered type name.
    Component* component(std::string_view typeName) const;
    std::span<const std::unique_ptr<Component>> components() const { return components_.items(); }

    // Named messages: every component of this object with that operation; no receiver is fine.
    void sendMessage(std::string_view op, const Arg& arg = kNoArg);
    void sendMessage(OpId op, const Arg& arg = kNoArg);
    void sendMessageUpwards(std::string_view op, const Arg& arg = kNoArg);
    void sendMessageUpwards(OpId op, const Arg& arg = kNoArg);

    bool surviveLoads() const { return surviveLoads_; }
    bool destroyPending() const { return destroyPending_; }

  private:
    friend class Engine;
    SceneObject() = default;
    // Back to a new object's state, keeping the buffers of its lists when they are small.
    void recycle();
    Component& attach(std::unique_ptr<Component> c, const TypeInfo& type, unsigned phases);
    void propagateActive(bool parentActive);
    void collect(std::vector<SceneObject*>& out, bool includeInactive) const;

    // The placement in the world, worked out from the parents' on first use and kept until this
    // object or one above it moves. Physics and the camera read it for every object every step.
    struct WorldPlacement {
        Vec3 position;
        Quat rotation;
        Vec3 scale;
    };
    const WorldPlacement& world() const;
    // Forgets the kept placement here and below. An object whose placement is forgotten has
    // its whole subtree forgotten too, so the walk stops there.
    void moved();

    // Its handle first (the slot table reads it there), what a message reads next, then the
    // hierarchy and the transform. (The engine before the components: their last calls read it
    // while the list is being taken apart.)
    SlotId id_{};
    Engine* engine_ = nullptr;
    ComponentList components_;
    SceneObject* parent_ = nullptr;
    const NamePool::Entry* name_ = nullptr;  // from the engine's pool, set when it is made
    const NamePool::Entry* tag_ = nullptr;
    int layer_ = 0;
    std::uint32_t rootSlot_ = 0;  // its place in the engine's roots while it is one
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool surviveLoads_ = false;
    bool destroyPending_ = false;
    bool retired_ = false;  // its destroy calls ran; freed at the end of this flush
    bool unlinking_ = false;
    mutable bool worldStale_ = true;
    std::vector<SceneObject*> children_;
    Vec3 localPosition_{};
    Quat localRotation_{};
    Vec3 localScale_{1, 1, 1};
    mutable WorldPlacement world_{};
};

inline void SceneObject::sendMessage(OpId op, const Arg& arg) {
    // By index: a receiver may add components (appended) or remove some (deferred).
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component& c = components_[i];
        if (c.removed_) continue;
        if (const Handler* h = c.type_->handler(op)) (*h)(c, op, arg);
    }
}

inline Engine& Component::engine() const {
    return object_->engine();
}

// Shows or hides what a reference names; one whose object is gone does nothing.
inline void setActive(const ObjectRef& r, bool on) {
    if (SceneObject* o = r.get()) o->setActive(on);
}

}  // namespace aisle
