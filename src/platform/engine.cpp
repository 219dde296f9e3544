#include "platform/engine.h"

#include <algorithm>
#include <new>

#include "platform/poison.h"

namespace aisle {

Engine::Engine(EngineConfig config)
    : maxFixedSteps_(config.maxFixedStepsPerFrame),
      scheduler_(time_, components_),
      settings_(config.settings ? std::move(config.settings) : std::make_unique<MemorySettings>()),
      trace_(time_),
      random_(config.seed),
      urlLauncher_(config.urlLauncher ? std::move(config.urlLauncher)
                                      : std::make_unique<RecordingUrlLauncher>()) {
    time_.fixedDeltaTime = config.fixedDeltaTime;
    dataDir_ = std::move(config.dataDir);
    log_.addSink([this](LogLevel level, std::string_view line) {
        trace_.event("log", {{"level", levelName(level)}, {"line", line}});
    });
}

Engine::~Engine() {
    tearingDown_ = true;
    // Destroy calls may make objects of their own (debris, an effect): those go too.
    for (int round = 0; round < 8 && !roots().empty(); ++round) {
        for (SceneObject* r : std::vector<SceneObject*>(roots_)) destroy(*r);
        flushDestroys();
    }
    for (SceneObject* o : spareObjects_) {
        AISLE_UNPOISON(o, sizeof(SceneObject));
        o->~SceneObject();
        arena_.give(o, sizeof(SceneObject));
    }
}

// --- types ----------------------------------------------------------------------------------

const TypeInfo* Engine::typeByName(std::string_view name) const {
    auto it = typesByName_.find(name);
    return it == typesByName_.end() ? nullptr : it->second;
}

void Engine::cacheType(const std::type_info* key, const TypeInfo& info) {
    if ((typeCacheUsed_ + 1) * 2 > typeCache_.size()) {
        std::vector<TypeSlot> old;
        old.swap(typeCache_);
        typeCache_.assign(old.empty() ? 64 : old.size() * 2, TypeSlot{});
        typeCacheUsed_ = 0;
        for (const TypeSlot& s : old)
            if (s.key) cacheType(s.key, *s.info);
    }
    const std::size_t mask = typeCache_.size() - 1;
    std::size_t i = typeSlotOf(key, mask);
    while (typeCache_[i].key && typeCache_[i].key != key) i = (i + 1) & mask;
    if (!typeCache_[i].key) ++typeCacheUsed_;
    typeCache_[i] = {key, &info};
}

// --- objects ----------------------------------------------------------------------------------

namespace {
// Freed objects kept whole, their lists' buffers with them; past this many (a scene switch frees
// a whole scene) only their memory is kept, in the arena.
constexpr std::size_t kMaxSpareObjects = 16384;
}  // namespace

static_assert(alignof(SceneObject) <= Arena::kAlign);

SceneObject* Engine::makeObject() {
    if (spareObjects_.empty()) return new (arena_.take(sizeof(SceneObject))) SceneObject();
    SceneObject* o = spareObjects_.back();
    spareObjects_.pop_back();
    AISLE_UNPOISON(o, sizeof(SceneObject));
    return o;
}

void Engine::freeObject(SceneObject* o) {
    if (spareObjects_.size() >= kMaxSpareObjects) {
        o->~SceneObject();
        arena_.give(o, sizeof(SceneObject));
        return;
    }
    o->recycle();
    spareObjects_.push_back(o);
    // A pointer kept to a freed object still fails under ASan, as it would after delete.
    AISLE_POISON(o, sizeof(SceneObject));
}

SceneObject& Engine::createObject(std::string name, SceneObject* parent) {
    SceneObject* o = makeObject();
    o->engine_ = this;
    o->id_ = objects_.insert(o);
    o->name_ = names_.take(name);
    o->tag_ = names_.empty();
    o->parent_ = parent;
    o->activeInHierarchy_ = parent ? parent->activeInHierarchy_ : true;
    if (parent) {
        parent->children_.push_back(o);
    } else {
        linkRoot(*o);
    }
    ++objectCount_;
    if (batching_ > 0) batch_.push_back(o->ref());
    // Made under an object being destroyed right now (by a destroy call): it goes along.
    if (parent && parent->retired_) destroy(*o);
    return *o;
}

void Engine::componentAttached(Component& c) {
    c.id_ = components_.insert(&c);
    SceneObject& o = *c.object_;
    if (o.retired_) {
        // Added by a destroy call to an object already on its way out: it goes with it, never
        // woken, in no pass.
        c.removed_ = c.retired_ = true;
        return;
    }
    for (int k = 0; k < kPasses; ++k) {
        if (!(c.phases_ & (1u << k))) continue;
        c.passSlot_[k] = static_cast<std::uint32_t>(passes_[k].size());
        passes_[k].push_back(&c);
    }
    // Inside a batch (a scene being built, a template being copied) everything wakes together
    // at the end, once the objects are placed; that includes objects older than the batch.
    if (batching_ > 0) {
        batch_.push_back(o.ref());
        return;
    }
    if (!o.activeInHierarchy_) return;
    Waking waking(*this);
    awaken(c);
    // Its awake may have switched it off and on again, which already enabled it.
    if (c.enabled_ && !c.removed_ && !c.enabledCalled_ && o.activeInHierarchy_) enable(c);
}

void Engine::awaken(Component& c) {
    c.awoken_ = true;
    try {
        c.awake();
    } catch (...) {
        c.awoken_ = false;  // it never took its wiring: no destroy call either
        refuse(c);
    }
}

void Engine::enable(Component& c) {
    c.enabledCalled_ = true;
    try {
        c.onEnable();
    } catch (...) {
        c.enabledCalled_ = false;
        refuse(c);
        return;
    }
    queueStart(c);
}

void Engine::refuse(Component& c) {
    removeComponent(c);
    if (!refusal_) {
        refusal_ = std::current_exception();
        return;
    }
    // The first refusal goes to the caller; the rest of the same build are said here.
    log_.error("refused on " + c.object().path() + ": " + describe(std::current_exception()));
}

void Engine::throwRefusal() {
    if (waking_ > 0 || !refusal_) return;
    std::rethrow_exception(std::exchange(refusal_, nullptr));
}

std::string Engine::describe(const std::exception_ptr& e) {
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& x) {
        return x.what();
    } catch (...) {
        return "an exception that is no std::exception";
    }
}

void Engine::queueStart(Component& c) {
    if (c.started_ || c.startQueued_) return;
    // No start and no per-step calls: nothing of it waits for its start, so it needs no place
    // in the queue (most objects' components: bodies, markers, plain data).
    if (c.phases_ == 0 && !c.type_->hasStart) {
        c.started_ = true;
        return;
    }
    c.startQueued_ = true;
    c.startSlot_ = static_cast<std::uint32_t>(starts_.size());
    starts_.push_back(&c);
}

void Engine::wake(SceneObject& o) {
    if (!o.activeInHierarchy_) return;
    Waking waking(*this);
    for (std::size_t i = 0; i < o.components_.size(); ++i) {
        Component& c = o.components_[i];
        if (c.removed_ || c.retired_) continue;
        if (!c.awoken_) awaken(c);
    }
    for (std::size_t i = 0; i < o.components_.size(); ++i) {
        Component& c = o.components_[i];
        if (c.removed_ || c.retired_ || !c.awoken_ || c.enabledCalled_ || !c.enabled_ ||
            !o.activeInHierarchy_)
            continue;
        enable(c);
    }
}

void Engine::objectActivated(SceneObject& o) {
    if (batching_ > 0) {
        batch_.push_back(o.ref());
        return;
    }
    wake(o);
}

void Engine::objectDeactivated(SceneObject& o) {
    for (std::size_t i = 0; i < o.components_.size(); ++i) {
        Component& c = o.components_[i];
        scheduler_.stopAll(c);  // sequences stop when their object is hidden
        if (c.enabledCalled_) {
            c.enabledCalled_ = false;
            c.onDisable();
        }
    }
}

void Engine::componentEnabledChanged(Component& c) {
    if (c.retired_) return;  // on its way out: its onDisable has run or is running
    if (c.enabled_) {
        if (batching_ > 0) {
            batch_.push_back(c.object_->ref());
            return;
        }
        if (!c.object_->activeInHierarchy_) return;
        Waking waking(*this);
        if (!c.awoken_) awaken(c);
        if (!c.enabledCalled_ && c.enabled_ && !c.removed_) enable(c);
    } else if (c.enabledCalled_) {
        c.enabledCalled_ = false;
        c.onDisable();
    }
}

void Engine::removeComponent(Component& c) {
    if (c.removed_ || c.retired_) return;
    c.removed_ = true;  // no more messages, calls or lookups reach it
    removeQueue_.push_back(&c);
}

void Engine::destroy(SceneObject& object, double delaySeconds) {
    if (delaySeconds > 0) {
        delayedDestroys_.push_back({time_.time + delaySeconds, object.ref()});
        return;
    }
    if (object.destroyPending_) return;
    object.destroyPending_ = true;
    destroyQueue_.push_back(&object);
}

void Engine::markSurviveLoads(SceneObject& object) {
    if (object.parent_) object.setParent(nullptr, true);  // only roots can survive
    object.surviveLoads_ = true;
}

void Engine::beginBatch() {
    ++batching_;
}

void Engine::endBatch(bool failed) {
    if (--batching_ > 0) return;
    std::vector<ObjectRef> made;
    made.swap(batch_);
    {
        Waking waking(*this);
        for (ObjectRef r : made)
            if (SceneObject* o = r.get()) wake(*o);
    }
    // The builder's own error is on its way to the caller: a refusal behind it is said here.
    if (failed && refusal_)
        log_.error("while a build failed: " + describe(std::exchange(refusal_, nullptr)));
}

SceneObject& Engine::instantiate(const ObjectTemplate& tmpl, Vec3 position, Quat rotation,
                                 SceneObject* parent) {
    Batch batch(*this);
    SceneObject& o = tmpl(*this);
    if (parent) o.setParent(parent, false);
    o.setPosition(position);
    o.setRotation(rotation);
    batch.end();
    throwRefusal();
    return o;
}

void Engine::forEachIn(SceneObject& o, const std::function<void(SceneObject&)>& fn) const {
    fn(o);
    for (std::size_t i = 0; i < o.children_.size(); ++i) forEachIn(*o.children_[i], fn);
}

void Engine::forEachObject(const std::function<void(SceneObject&)>& fn) const {
    forEachRoot([&](SceneObject& r) { forEachIn(r, fn); });
}

namespace {
template <class Pred>
SceneObject* firstActive(SceneObject& o, const Pred& pred) {
    if (!o.activeInHierarchy()) return nullptr;
    if (pred(o)) return &o;
    for (SceneObject* c : o.children())
        if (SceneObject* hit = firstActive(*c, pred)) return hit;
    return nullptr;
}
}  // namespace

SceneObject* Engine::find(std::string_view name) const {
    return forEachRoot([&](SceneObject& r) {
        return firstActive(r, [&](const SceneObject& o) { return o.name() == name; });
    });
}

SceneObject* Engine::findWithTag(std::string_view tag) const {
    return forEachRoot([&](SceneObject& r) {
        return firstActive(r, [&](const SceneObject& o) { return o.tag() == tag; });
    });
}

std::vector<SceneObject*> Engine::findAllWithTag(std::string_view tag) const {
    std::vector<SceneObject*> out;
    forEachObject([&](SceneObject& o) {
        if (o.activeInHierarchy() && o.tag() == tag) out.push_back(&o);
    });
    return out;
}

// --- destruction -----------------------------------------------------------------------------

void Engine::retire(Component& c) {
    // Marked first: from here on it takes no new sequences, delayed calls or enabling, so
    // nothing its last calls start can outlive it.
    c.retired_ = true;
    retiredThisFlush_.push_back(&c);
    scheduler_.stopAll(c);
    scheduler_.drop(c);
    if (c.enabledCalled_) {
        c.enabledCalled_ = false;
        c.onDisable();
    }
    if (c.awoken_) c.onDestroy();
    c.removed_ = true;
}

void Engine::retire(SceneObject& o, std::vector<SceneObject*>& freed) {
    o.destroyPending_ = true;
    o.retired_ = true;
    for (std::size_t i = 0; i < o.components_.size(); ++i) {
        Component& c = o.components_[i];
        if (c.retired_) continue;
        // A component removed before it ever woke gets no calls, but its sequences stop too.
        c.removed_ = false;  // let its own onDestroy see itself whole
        retire(c);
    }
    for (auto& s : subsystems_) s->objectDestroyed(o);
    // A child whose own destroy came first is retired (and listed) already; one that a destroy
    // call moved elsewhere lives on. Children made meanwhile go too.
    for (bool more = true; more;) {
        more = false;
        const std::vector<SceneObject*> children = o.children_;
        for (SceneObject* child : children) {
            if (child->retired_ || child->parent_ != &o) continue;
            retire(*child, freed);
            more = true;
        }
    }
    freed.push_back(&o);
}

void Engine::flushDestroys() {
    // Delayed destroys that are due join the queue.
    for (std::size_t i = 0; i < delayedDestroys_.size();) {
        if (tearingDown_ || delayedDestroys_[i].due <= time_.time + 1e-9) {
            if (SceneObject* o = delayedDestroys_[i].object.get()) destroy(*o);
            delayedDestroys_[i] = delayedDestroys_.back();
            delayedDestroys_.pop_back();
        } else {
            ++i;
        }
    }
    if (destroyQueue_.empty() && removeQueue_.empty()) return;

    // First every destroy call (they may destroy more), then forget the dead in the pass lists,
    // then free. Nothing is freed while a list still points at it.
    std::vector<SceneObject*>
        freed;  // each once; a parent before its children unless a child went first
    std::vector<Component*> removedComponents;
    while (!destroyQueue_.empty() || !removeQueue_.empty()) {
        std::vector<SceneObject*> objs;
        objs.swap(destroyQueue_);
        for (SceneObject* o : objs)
            if (!o->retired_) retire(*o, freed);
        std::vector<Component*> comps;
        comps.swap(removeQueue_);
        for (Component* c : comps) {
            if (c->object_->retired_) continue;  // goes with its object
            c->removed_ = false;
            retire(*c);
            removedComponents.push_back(c);
        }
    }
    for (Component* c : retiredThisFlush_) unlistPasses(*c);
    retiredThisFlush_.clear();

    for (Component* c : removedComponents) {
        if (c->object_->retired_) continue;
        components_.erase(c->id_);
        c->object_->components_.erase(c);
    }
    // Unlink the top-most dead objects from living parents (in one sweep each) or the roots.
    auto retired = [](SceneObject* o) { return o->retired_; };
    std::vector<SceneObject*> parents;
    for (SceneObject* o : freed) {
        if (!o->parent_) {
            unlinkRoot(*o);
        } else if (!o->parent_->retired_ && !o->parent_->unlinking_) {
            o->parent_->unlinking_ = true;
            parents.push_back(o->parent_);
        }
    }
    if (deadRoots_ > 32 && deadRoots_ * 2 > roots_.size()) compactRoots();
    for (SceneObject* p : parents) {
        p->unlinking_ = false;
        p->children_.erase(std::remove_if(p->children_.begin(), p->children_.end(), retired),
                           p->children_.end());
    }
    for (auto it = freed.rbegin(); it != freed.rend(); ++it) {
        SceneObject* o = *it;
        for (auto& c : o->components_) components_.erase(c->id_);
        objects_.erase(o->id_);
        --objectCount_;
        freeObject(o);
    }
}

void Engine::linkRoot(SceneObject& o) {
    o.rootSlot_ = static_cast<std::uint32_t>(roots_.size());
    roots_.push_back(&o);
}

void Engine::unlinkRoot(SceneObject& o) {
    if (o.rootSlot_ >= roots_.size() || roots_[o.rootSlot_] != &o) return;
    roots_[o.rootSlot_] = nullptr;
    ++deadRoots_;
}

void Engine::compactRoots() const {
    if (deadRoots_ == 0) return;
    std::size_t n = 0;
    for (SceneObject* r : roots_) {
        if (!r) continue;
        r->rootSlot_ = static_cast<std::uint32_t>(n);
        roots_[n++] = r;
    }
    roots_.resize(n);
    deadRoots_ = 0;
}

void Engine::unlistPasses(Component& c) {
    for (int k = 0; k < kPasses; ++k) {
        if (!(c.phases_ & (1u << k))) continue;
        auto& list = passes_[k];
        const std::uint32_t at = c.passSlot_[k];
        if (at >= list.size() || list[at] != &c) continue;
        list[at] = nullptr;
        if (++deadInPass_[k] > 32 && deadInPass_[k] * 2 > list.size()) compactPass(k);
    }
    if (c.startQueued_ && c.startSlot_ < starts_.size() && starts_[c.startSlot_] == &c)
        starts_[c.startSlot_] = nullptr;
}

void Engine::compactPass(int k) {
    auto& list = passes_[k];
    std::size_t n = 0;
    for (Component* c : list) {
        if (!c) continue;
        c->passSlot_[k] = static_cast<std::uint32_t>(n);
        list[n++] = c;
    }
    list.resize(n);
    deadInPass_[k] = 0;
}

// --- scenes ----------------------------------------------------------------------------------

void Engine::registerScene(std::string name, SceneBuilder builder) {
    scenes_[std::move(name)] = std::move(builder);
}

bool Engine::hasScene(std::string_view name) const {
    return scenes_.find(name) != scenes_.end();
}

void Engine::startWith(std::string_view name) {
    if (!hasScene(name)) {
        log_.error("unknown scene: " + std::string(name));
        return;
    }
    buildScene(std::string(name));
}

void Engine::loadScene(std::string_view name) {
    if (!pendingScene_.empty()) return;  // the first request of a frame wins
    if (!hasScene(name)) {
        log_.error("unknown scene: " + std::string(name));
        return;
    }
    pendingScene_ = std::string(name);
    pendingSceneFrame_ = time_.frameCount;
}

void Engine::loadSceneAsync(std::string_view name) {
    if (!pendingScene_.empty()) return;
    if (!hasScene(name)) {
        log_.error("unknown scene: " + std::string(name));
        return;
    }
    pendingScene_ = std::string(name);
    pendingSceneFrame_ = time_.frameCount + 1;
}

void Engine::applySceneSwitch() {
    if (pendingScene_.empty() || time_.frameCount < pendingSceneFrame_) return;
    std::string name;
    name.swap(pendingScene_);
    for (SceneObject* r : std::vector<SceneObject*>(roots_))
        if (r && !r->surviveLoads_) destroy(*r);
    // What the old scene still had pending goes with it.
    delayedDestroys_.erase(std::remove_if(delayedDestroys_.begin(), delayedDestroys_.end(),
                                          [](const PendingDestroy& d) {
                                              SceneObject* o = d.object.get();
                                              return !o || !o->root()->surviveLoads_;
                                          }),
                           delayedDestroys_.end());
    flushDestroys();
    // Objects the old scene's destroy calls made belong to it too.
    for (int round = 0; round < 8; ++round) {
        bool any = false;
        for (SceneObject* r : std::vector<SceneObject*>(roots_)) {
            if (!r || r->surviveLoads_) continue;
            destroy(*r);
            any = true;
        }
        if (!any) break;
        flushDestroys();
    }
    buildScene(name);
}

void Engine::buildScene(const std::string& name) {
    auto it = scenes_.find(name);
    {
        Batch batch(*this);
        it->second(*this);
        currentScene_ = name;
        trace_.event("scene", {{"name", name}});
    }
    for (auto& s : subsystems_) s->sceneLoaded(name);
    throwRefusal();
}

// --- frames ----------------------------------------------------------------------------------

void Engine::setTimeScale(double scale) {
    time_.timeScale = std::max(0.0, scale);
    trace_.event("timescale", {{"value", time_.timeScale}});
}

void Engine::runStarts() {
    startBuffer_.clear();
    startBuffer_.swap(starts_);
    for (std::size_t i = 0; i < startBuffer_.size(); ++i) {
        Component* c = startBuffer_[i];
        if (!c) continue;  // removed before its start
        c->startQueued_ = false;
        if (c->removed_ || c->started_ || !c->enabledCalled_) continue;
        c->started_ = true;
        c->start();
    }
    startBuffer_.clear();
}

void Engine::runPass(const std::vector<Component*>& list, void (Component::*fn)()) {
    // Components added during the pass wait for the next one.
    const std::size_t n = list.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = list[i];
        if (c && c->enabledCalled_ && c->started_ && !c->removed_) (c->*fn)();
    }
}

void Engine::frame(double dt) {
    // Time is the time at the start of a frame: the first frame runs at 0.
    if (time_.frameCount == 0) dt = 0;
    ++time_.frameCount;
    time_.unscaledDeltaTime = dt;
    time_.unscaledTime += dt;
    time_.deltaTime = dt * time_.timeScale;
    time_.time += time_.deltaTime;

    for (auto& s : subsystems_) s->beginFrame();
    runStarts();

    fixedAccumulator_ += time_.deltaTime;
    const double fixed = time_.fixedDeltaTime;
    int steps = 0;
    while (fixedAccumulator_ + 1e-9 >= fixed && steps < maxFixedSteps_) {
        for (auto& s : subsystems_) s->fixedStep(fixed);
        runPass(fixedUpdates_, &Component::fixedUpdate);
        fixedAccumulator_ -= fixed;
        ++steps;
    }
    if (steps == maxFixedSteps_) fixedAccumulator_ = std::min(fixedAccumulator_, fixed);

    runPass(updates_, &Component::update);
    runPass(lateUpdates_, &Component::lateUpdate);
    for (auto& s : subsystems_) s->afterUpdate();

    scheduler_.runFrameWaits();
    scheduler_.runEndOfFrame();
    flushDestroys();
    applySceneSwitch();
    for (auto& s : subsystems_) s->endFrame();
    reportUrlFailures();
}

// --- services -------------------------------------------------------------------------------

void Engine::writeSetting(std::string_view key, std::int32_t value) {
    settings_->writeInt(key, value);
    trace_.event("setting", {{"key", key}, {"value", value}});
}

bool Engine::openUrl(std::string_view url) {
    if (!isSafeHttpsUrl(url)) {
        trace_.event("url",
                     {{"url", url}, {"opened", false}, {"reason", "not a plain https:// address"}});
        log_.warning("refused to open a web address that is not a plain https:// address");
        return false;
    }
    const UrlOpenResult r = urlLauncher_->launch(std::string(url));
    if (r.opened) {
        trace_.event("url", {{"url", url}, {"opened", true}});
    } else {
        trace_.event("url", {{"url", url}, {"opened", false}, {"reason", r.reason}});
        const std::string line = "could not open " + std::string(url) + ": " + r.reason;
        if (r.declined)
            log_.info(line);
        else
            log_.warning(line);
    }
    return r.opened;
}

void Engine::reportUrlFailures() {
    urlFailures_.clear();
    urlLauncher_->collectFailures(urlFailures_);
    // The opener was started, then failed: what the player saw is no page after all.
    for (const UrlOpenFailure& f : urlFailures_) {
        trace_.event("url", {{"url", f.url}, {"opened", false}, {"reason", f.reason}});
        log_.warning("could not open " + f.url + ": " + f.reason);
    }
}

void Engine::quit() {
    if (quitRequested_) return;
    quitRequested_ = true;
    trace_.event("quit");
}

void Engine::traceActive(const SceneObject& o) {
    if (batching_ > 0 || tearingDown_) return;
    trace_.event("active", {{"path", o.path()}, {"value", o.activeSelf()}});
}

}  // namespace aisle
