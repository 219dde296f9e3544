/*
 * Keeps the tree of scene objects: parent and child links, active state, cached world placement,
 * and the components each object owns. A change is stored first, then passed down the children,
 * and the engine is told. World placement is worked out only when read, after moved() has marked
 * it stale. Engine calls made along the way may change the tree again, so propagateActive rechecks
 * what it walks, and throwRefusal comes last, once the change is complete.
 */
#include "platform/scene_object.h"

#include <algorithm>
#include <cstddef>
#include <new>
#include <type_traits>

#include "platform/engine.h"

namespace aisle {

SceneObject::~SceneObject() {
    // Not standard layout everywhere (clang with libstdc++ counts std::unique_ptr out, and the
    // component list holds one), but plain: no virtual functions or bases, so offsetof holds.
    static_assert(!std::is_polymorphic_v<SceneObject>);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    static_assert(offsetof(SceneObject, id_) == SlotIdPlace<SceneObject>::offset);
#pragma GCC diagnostic pop
    components_.clear();  // their last calls may still read the name
    if (!engine_) return;
    engine_->names_.drop(name_);
    engine_->names_.drop(tag_);
}

void SceneObject::setName(std::string_view name) {
    const NamePool::Entry* old = name_;
    // The new name is taken before the old is dropped, since the view may point into the old
    // entry's text.
    name_ = engine_->names_.take(name);
    engine_->names_.drop(old);
}

void SceneObject::setTag(std::string_view tag) {
    const NamePool::Entry* old = tag_;
    tag_ = engine_->names_.take(tag);
    engine_->names_.drop(old);
}

// Resets the object in place for reuse, saving the two vectors' memory across the destructor and
// constructor. A capacity up to 4 is put back; a larger one is freed, so one crowded object does
// not hold its memory for good.
void SceneObject::recycle() {
    constexpr std::size_t kKept = 4;
    components_.clear();
    ComponentList components = std::move(components_);
    auto children = std::move(children_);
    children.clear();
    this->~SceneObject();
    new (this) SceneObject();
    if (components.capacity() <= kKept) components_ = std::move(components);
    if (children.capacity() <= kKept) children_ = std::move(children);
}

void SceneObject::setActive(bool on) {
    if (activeSelf_ == on) return;
    activeSelf_ = on;
    bool parentActive = parent_ ? parent_->activeInHierarchy_ : true;
    propagateActive(parentActive);
    engine_->traceActive(*this);
    engine_->throwRefusal();
}

void SceneObject::propagateActive(bool parentActive) {
    bool now = parentActive && activeSelf_;
    // Nothing below can change when this object's own result does not: turning a parent on stops
    // at a child that is itself off.
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    if (now) {
        engine_->objectActivated(*this);
    } else {
        engine_->objectDeactivated(*this);
    }
    // Those calls may have flipped this object back (and passed that on already) or moved
    // children away, so go on from what is true now, over the children as they were.
    if (activeInHierarchy_ != now || children_.empty()) return;
    // A copy, because the engine calls made for one child may add or move others; the parent_
    // check then skips any that left.
    const std::vector<SceneObject*> children = children_;
    for (SceneObject* c : children)
        if (c->parent_ == this) c->propagateActive(activeInHierarchy_);
}

SceneObject* SceneObject::root() {
    SceneObject* o = this;
    while (o->parent_) o = o->parent_;
    return o;
}

void SceneObject::setParent(SceneObject* parent, bool keepWorldPlacement) {
    if (parent == parent_ || parent == this || (parent && isAncestorOf(*parent))) return;
    // Read while the old parent still applies. Kept at world x = 5 under an unrotated, unscaled
    // parent at x = 2, the local x becomes 3. Scale is not compensated, so the world scale may
    // change.
    Vec3 worldPos = position();
    Quat worldRot = rotation();
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    } else {
        engine_->unlinkRoot(*this);
    }
    parent_ = parent;
    moved();
    if (parent_) {
        parent_->children_.push_back(this);
    } else {
        engine_->linkRoot(*this);
    }
    if (keepWorldPlacement) {
        setPosition(worldPos);
        setRotation(worldRot);
    }
    propagateActive(parent_ ? parent_->activeInHierarchy_ : true);
    // Moved under an object being destroyed right now (by a destroy call): it goes along.
    if (parent_ && parent_->retired_) engine_->destroy(*this);
    engine_->throwRefusal();
}

void SceneObject::setAsLastSibling() {
    if (!parent_) {
        engine_->unlinkRoot(*this);
        engine_->linkRoot(*this);
        return;
    }
    auto& siblings = parent_->children_;
    auto it = std::find(siblings.begin(), siblings.end(), this);
    if (it != siblings.end()) std::rotate(it, it + 1, siblings.end());
}

SceneObject* SceneObject::child(std::string_view name) const {
    for (SceneObject* c : children_)
        if (c->name_->text == name) return c;
    return nullptr;
}

// An empty path gives this object itself. Each part takes the first child of that name and does
// not go back to try a namesake, so "a/b" fails when only the second a holds b.
SceneObject* SceneObject::find(std::string_view path) const {
    const SceneObject* o = this;
    while (!path.empty() && o) {
        std::size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        o = o->child(part);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<SceneObject*>(o);
}

std::string SceneObject::path() const {
    if (!parent_) return name();
    return parent_->path() + "/" + name();
}

bool SceneObject::isAncestorOf(const SceneObject& other) const {
    for (const SceneObject* o = other.parent_; o; o = o->parent_)
        if (o == this) return true;
    return false;
}

const SceneObject::WorldPlacement& SceneObject::world() const {
    if (!worldStale_) return world_;
    if (parent_) {
        const WorldPlacement& p = parent_->world();
        // Scale, then rotation, then position: a local x of 1 under an unrotated parent at 10 with
        // scale 2 lands at 12.
        world_.position = p.position + p.rotation.rotate(localPosition_.scaled(p.scale));
        world_.rotation = p.rotation * localRotation_;
        world_.scale = p.scale.scaled(localScale_);
    } else {
        world_ = {localPosition_, localRotation_, localScale_};
    }
    worldStale_ = false;
    return world_;
}

void SceneObject::moved() {
    // A stale object's descendants are stale already, since world() refreshes the parent before
    // the child, so the walk can stop here.
    if (worldStale_) return;
    worldStale_ = true;
    for (SceneObject* c : children_) c->moved();
}

Vec3 SceneObject::transformPoint(Vec3 local) const {
    const WorldPlacement& w = world();
    return w.position + w.rotation.rotate(local.scaled(w.scale));
}

Vec3 SceneObject::inverseTransformPoint(Vec3 world) const {
    Vec3 s = lossyScale();
    Vec3 v = rotation().conjugate().rotate(world - position());
    // An axis scaled to 0 cannot be undone, so it gives 0 instead of infinity or NaN.
    auto div = [](float a, float b) { return b != 0 ? a / b : 0.f; };
    return {div(v.x, s.x), div(v.y, s.y), div(v.z, s.z)};
}

void SceneObject::setPosition(Vec3 world) {
    setLocalPosition(parent_ ? parent_->inverseTransformPoint(world) : world);
}

void SceneObject::setRotation(Quat world) {
    localRotation_ = (parent_ ? parent_->rotation().conjugate() * world : world).normalized();
    moved();
}

Component& SceneObject::attach(std::unique_ptr<Component> c, const TypeInfo& type,
                               unsigned phases) {
    Component& ref = *c;
    ref.object_ = this;
    ref.type_ = &type;
    ref.phases_ = phases;
    components_.push_back(std::move(c));
    // The component is fully linked and owned before the engine hears of it. ref stays good as the
    // list grows, because only the unique_ptr moves.
    engine_->componentAttached(ref);
    engine_->throwRefusal();
    return ref;
}

Component* SceneObject::component(std::string_view typeName) const {
    for (const auto& c : components_)
        if (!c->removed_ && c->type_->name == typeName) return c.get();
    return nullptr;
}

void SceneObject::sendMessage(std::string_view op, const Arg& arg) {
    OpId id = engine_->ops().find(op);
    if (id != kNoOp) sendMessage(id, arg);
}

void SceneObject::sendMessageUpwards(std::string_view op, const Arg& arg) {
    OpId id = engine_->ops().find(op);
    if (id != kNoOp) sendMessageUpwards(id, arg);
}

void SceneObject::sendMessageUpwards(OpId op, const Arg& arg) {
    // Objects are only freed at the end-of-frame flush, so the chain stays valid during the send.
    for (SceneObject* o = this; o; o = o->parent_) o->sendMessage(op, arg);
}

void SceneObject::collect(std::vector<SceneObject*>& out, bool includeInactive) const {
    // An inactive object has no active descendants, so the whole branch can be left out.
    if (!includeInactive && !activeInHierarchy_) return;
    out.push_back(const_cast<SceneObject*>(this));
    for (SceneObject* c : children_) c->collect(out, includeInactive);
}

}  // namespace aisle
