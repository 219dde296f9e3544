#pragma once
// The runtime: one Engine object owns the clock, the scheduler, the scene objects, the scenes,
// the stored settings, the log, the trace and the subsystems (input, UI, physics, audio ...).
// No globals: a test makes as many engines as it likes.
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/arena.h"
#include "platform/assets.h"
#include "platform/component.h"
#include "platform/handle.h"
#include "platform/log.h"
#include "platform/ops.h"
#include "platform/random.h"
#include "platform/reports.h"
#include "platform/scene_object.h"
#include "platform/scheduler.h"
#include "platform/settings.h"
#include "platform/time.h"
#include "platform/trace.h"
#include "platform/url_opener.h"

namespace aisle {

class Engine;

// A part of the runtime that takes part in the frame (input, UI, physics, audio, rendering).
class Subsystem {
  public:
    virtual ~Subsystem() = default;
    virtual void beginFrame() {}              // after input, before fixed steps
    virtual void fixedStep(double /*dt*/) {}  // before the fixed-step components
    virtual void afterUpdate() {}             // after the per-frame components
    virtual void endFrame() {}                // after the deferred destroys
    virtual void objectDestroyed(SceneObject&) {}
    virtual void sceneLoaded(std::string_view /*name*/) {}
};

// Builds a scene's objects into the engine.
using SceneBuilder = std::function<void(Engine&)>;
// Builds one object (with its children) on demand: an object template.
using ObjectTemplate = std::function<SceneObject&(Engine&)>;

struct EngineConfig {
    std::unique_ptr<Settings> settings;  // in-memory when null
    std::uint64_t seed = 1;
    double fixedDeltaTime = 1.0 / 60.0;
    int maxFixedStepsPerFrame = 8;
    std::unique_ptr<UrlLauncher> urlLauncher;  // records only when null
    std::string dataDir;  // where the game may keep its own files; empty: keep none
};

class Engine {
  public:
    explicit Engine(EngineConfig config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // --- component types -------------------------------------------------------------
    // Registers T under a name (the name scenes use); calls T::bind(Ops<T>&) when T has one.
    // One class may be registered under several names.
    template <class T>
    const TypeInfo& registerType(std::string_view name);
    const TypeInfo* typeByName(std::string_view name) const;
    OpNames& ops() { return ops_; }
    OpId op(std::string_view name) { return ops_.intern(name); }

    // --- sounds and pictures ---------------------------------------------------------
    // What the game can play and show by name, filled at start-up like the component types.
    Assets& assets() { return assets_; }
    const Assets& assets() const { return assets_; }

    // --- scene objects ---------------------------------------------------------------
    SceneObject& createObject(std::string name, SceneObject* parent = nullptr);
    // Marks for destruction at the end of the frame (or after a delay in scaled seconds).
    void destroy(SceneObject& object, double delaySeconds = 0);
    void markSurviveLoads(SceneObject& object);
    // Copies an object template into the scene at a position and rotation; it wakes at once.
    SceneObject& instantiate(const ObjectTemplate& tmpl, Vec3 position, Quat rotation,
                             SceneObject* parent = nullptr);
    // The first active object with that name / tag, in scene order (scene roots, then the
    // objects that survive loads).
    SceneObject* find(std::string_view name) const;
    SceneObject* findWithTag(std::string_view tag) const;
    std::vector<SceneObject*> findAllWithTag(std::string_view tag) const;
    // Walks every object in scene order (inactive ones too).
    void forEachObject(const std::function<void(SceneObject&)>& fn) const;
    const std::vector<SceneObject*>& roots() const {
        compactRoots();
        return roots_;
    }
    // Every root in scene order, the one all walks share: the scene's own roots first, then the
    // objects that survive loads. By index, since fn may make objects (they are appended). An fn
    // that returns a pointer ends the walk at the first non-null one, which is returned.
    template <class F>
    SceneObject* forEachRoot(F&& fn) const {
        for (int pass = 0; pass < 2; ++pass)
            for (std::size_t i = 0; i < roots_.size(); ++i) {
                if (!roots_[i]) continue;  // destroyed, its place not yet swept
                SceneObject& r = *roots_[i];
                if (r.surviveLoads() != (pass == 1)) continue;
                if constexpr (std::is_void_v<std::invoke_result_t<F&, SceneObject&>>)
                    fn(r);
                else if (SceneObject* hit = fn(r))
                    return hit;
            }
        return nullptr;
    }
    std::size_t objectCount() const { return objectCount_; }
    // The distinct names and tags the living objects carry, each kept once.
    const NamePool& names() const { return names_; }
    const SlotTable<SceneObject>& objectTable() const { return objects_; }
    const SlotTable<Component>& componentTable() const { return components_; }

    // --- scenes ----------------------------------------------------------------------
    void registerScene(std::string name, SceneBuilder builder);
    bool hasScene(std::string_view name) const;
    // Builds the first scene now (the splash scene, when the app starts).
    void startWith(std::string_view name);
    // Replaces the scene after this frame's flush; the first request of a frame wins.
    void loadScene(std::string_view name);
    // Switches once ready, at the earliest at the end of the next frame.
    void loadSceneAsync(std::string_view name);
    const std::string& currentScene() const { return currentScene_; }
    bool sceneSwitchPending() const { return !pendingScene_.empty(); }

    // --- time and frames ----------------------------------------------------------------
    const Time& time() const { return time_; }
    void setTimeScale(double scale);
    // One frame of dt unscaled seconds, in the runtime's frame order.
    void frame(double dt);

    // --- services -----------------------------------------------------------------------
    Scheduler& scheduler() { return scheduler_; }
    Settings& settings() { return *settings_; }
    // Writes through the store and traces the write.
    void writeSetting(std::string_view key, std::int32_t value);
    std::int32_t readSetting(std::string_view key) const { return settings_->readInt(key); }
    Log& log() { return log_; }
    Trace& trace() { return trace_; }
    Random& random() { return random_; }
    // The player's data directory (empty in tests that keep no files).
    const std::string& dataDir() const { return dataDir_; }

    // Opens an exact https:// address through the launcher; anything else is refused. Traced
    // as "url" {url, opened, reason when not opened}; an opener that fails later is traced
    // again, not opened, at the end of the frame it is seen to end.
    bool openUrl(std::string_view url);
    void quit();
    bool quitRequested() const { return quitRequested_; }

    // Subsystems are owned by the engine and take part in the frame in the order added.
    template <class T, class... A>
    T& addSubsystem(A&&... args);
    template <class T>
    T* subsystem() const;

    // Plain services by type (the advertising service, analytics ...), not owned. Null when
    // none is alive, which callers must accept.
    template <class T>
    void provide(T* service) {
        services_[std::type_index(typeid(T))] = service;
    }
    template <class T>
    T* service() const {
        auto it = services_.find(std::type_index(typeid(T)));
        return it == services_.end() ? nullptr : static_cast<T*>(it->second);
    }
    template <class T>
    void withdraw(T* service) {
        auto it = services_.find(std::type_index(typeid(T)));
        if (it != services_.end() && it->second == service) services_.erase(it);
    }

  private:
    // The lifecycle's bookkeeping, for SceneObject and Component only.
    friend class SceneObject;
    friend class Component;
    void componentAttached(Component& c);
    void componentEnabledChanged(Component& c);
    void objectActivated(SceneObject& o);    // became active in hierarchy
    void objectDeactivated(SceneObject& o);  // became inactive in hierarchy
    void removeComponent(Component& c);
    void traceActive(const SceneObject& o);

    struct PendingDestroy {
        double due;
        ObjectRef object;
    };
    template <class T>
    const TypeInfo& typeFor();
    // True when T has no start of its own. One it overrides, at whatever access, is not
    // reachable from here and so counts as its own.
    template <class T>
    static constexpr bool keepsEmptyStart() {
        return requires {
            requires std::is_same_v<decltype(&T::start), void (Component::*)()>;
        };
    }
    // add<T>() finds its type on every call: by the address of T's type_info, one probe of an
    // open-addressed table, instead of hashing the type's name.
    struct TypeSlot {
        const std::type_info* key = nullptr;
        const TypeInfo* info = nullptr;
    };
    static std::size_t typeSlotOf(const std::type_info* key, std::size_t mask) {
        const auto bits = reinterpret_cast<std::uintptr_t>(key);
        return static_cast<std::size_t>((bits >> 4) * 0x9e3779b97f4a7c15ull >> 32) & mask;
    }
    const TypeInfo* cachedType(const std::type_info* key) const {
        if (typeCache_.empty()) return nullptr;
        const std::size_t mask = typeCache_.size() - 1;
        for (std::size_t i = typeSlotOf(key, mask);; i = (i + 1) & mask) {
            const TypeSlot& s = typeCache_[i];
            if (s.key == key) return s.info;
            if (!s.key) return nullptr;
        }
    }
    void cacheType(const std::type_info* key, const TypeInfo& info);
    void wake(SceneObject& o);
    // Awake and onEnable of one component. One that throws refuses: it is removed, and the
    // first refusal reaches the caller of the outermost step (a build, a template, setActive,
    // add ...) once everything else has woken; later ones in the same step are logged.
    void awaken(Component& c);
    void enable(Component& c);
    void refuse(Component& c);
    void throwRefusal();
    static std::string describe(const std::exception_ptr& e);
    void beginBatch();
    void endBatch(bool failed);
    // A batch that ends however its builder leaves (a throwing one too), or nothing would ever
    // wake again. Ending never throws: what the wake refused waits in refusal_.
    class Batch {
      public:
        explicit Batch(Engine& engine) : e_(engine), unwinding_(std::uncaught_exceptions()) {
            e_.beginBatch();
        }
        ~Batch() { end(); }
        void end() noexcept {
            if (ended_) return;
            ended_ = true;
            e_.endBatch(std::uncaught_exceptions() > unwinding_);
        }
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

      private:
        Engine& e_;
        int unwinding_;
        bool ended_ = false;
    };
    // Marks a wake under way: refusals made meanwhile wait for the outermost step.
    struct Waking {
        Engine& e;
        explicit Waking(Engine& engine) : e(engine) { ++e.waking_; }
        ~Waking() { --e.waking_; }
        Waking(const Waking&) = delete;
        Waking& operator=(const Waking&) = delete;
    };
    void queueStart(Component& c);
    void runStarts();
    void runPass(const std::vector<Component*>& list, void (Component::*fn)());
    // Roots and pass lists lose their dead by leaving a null in their place (each object and
    // component knows its place), so a destroy costs the same however long the lists are; the
    // nulls go in one sweep once they are most of a list.
    void linkRoot(SceneObject& o);
    void unlinkRoot(SceneObject& o);
    void compactRoots() const;
    void unlistPasses(Component& c);
    void compactPass(int pass);
    void reportUrlFailures();
    void flushDestroys();
    void retire(SceneObject& o, std::vector<SceneObject*>& freed);
    void retire(Component& c);
    void applySceneSwitch();
    void buildScene(const std::string& name);
    void forEachIn(SceneObject& o, const std::function<void(SceneObject&)>& fn) const;
    // Objects are made and freed by the thousand (sounds, marks, debris): a freed one waits here
    // for the next, with its lists' buffers, so neither goes through the allocator.
    SceneObject* makeObject();
    void freeObject(SceneObject* o);
    template <class T, class... A>
    T& makeComponent(SceneObject& o, const TypeInfo& type, A&&... args);

    // First: every object and component is freed into it, up to the last the destructor frees.
    Arena arena_;
    Time time_;
    double fixedAccumulator_ = 0;
    int maxFixedSteps_ = 8;
    OpNames ops_;
    NamePool names_;  // objects' names and tags
    Assets assets_;
    std::vector<std::unique_ptr<TypeInfo>> types_;
    std::unordered_map<std::type_index, const TypeInfo*> defaultTypes_;
    std::vector<TypeSlot> typeCache_;  // a power of two, at most half full
    std::size_t typeCacheUsed_ = 0;
    std::map<std::string, const TypeInfo*, std::less<>> typesByName_;

    SlotTable<SceneObject> objects_;
    std::vector<SceneObject*> spareObjects_;  // freed objects made afresh, poisoned under ASan
    SlotTable<Component> components_;
    Scheduler scheduler_;
    // Scene roots then survivors, in creation order; null where one was destroyed or moved.
    mutable std::vector<SceneObject*> roots_;
    mutable std::size_t deadRoots_ = 0;
    std::size_t objectCount_ = 0;
    static constexpr int kPasses = 3;          // update, fixed update, late update
    std::vector<Component*> passes_[kPasses];  // null where one was removed
    std::size_t deadInPass_[kPasses] = {};
    std::vector<Component*>& updates_ = passes_[0];
    std::vector<Component*>& fixedUpdates_ = passes_[1];
    std::vector<Component*>& lateUpdates_ = passes_[2];
    std::vector<Component*> starts_;  // null where one was removed before its start
    std::vector<Component*> retiredThisFlush_;
    std::vector<SceneObject*> destroyQueue_;
    std::vector<Component*> removeQueue_;
    std::vector<PendingDestroy> delayedDestroys_;

    std::map<std::string, SceneBuilder, std::less<>> scenes_;
    std::string currentScene_;
    std::string pendingScene_;
    std::uint64_t pendingSceneFrame_ = 0;  // apply at the end of this frame or later
    int batching_ = 0;                     // objects made inside a batch wake when it ends
    int waking_ = 0;
    std::exception_ptr refusal_;  // the first awake or onEnable that threw, for the caller
    std::vector<ObjectRef> batch_;
    std::vector<Component*> startBuffer_;

    std::unique_ptr<Settings> settings_;
    Log log_;
    Trace trace_;
    Random random_;
    std::unique_ptr<UrlLauncher> urlLauncher_;
    std::vector<UrlOpenFailure> urlFailures_;  // kept: no allocation on a quiet frame
    std::string dataDir_;
    bool quitRequested_ = false;
    bool tearingDown_ = false;
    std::vector<std::unique_ptr<Subsystem>> subsystems_;
    std::unordered_map<std::type_index, Subsystem*> subsystemsByType_;
    std::unordered_map<std::type_index, void*> services_;
};

// ---------------------------------------------------------------------------------------
namespace detail {
template <class T>
concept HasBind = requires(Ops<T>& ops) {
    T::bind(ops);
};
template <class T>
concept TakesAnyReports = requires {
    typename T::TakenReports;
};
template <class T>
concept HasPhases = requires {
    T::kPhases;
};
template <class T>
constexpr unsigned phasesOf() {
    if constexpr (HasPhases<T>) {
        return T::kPhases;
    } else {
        return kNoPhase;
    }
}
}  // namespace detail

template <class T>
const TypeInfo& Engine::registerType(std::string_view name) {
    if (auto it = typesByName_.find(name); it != typesByName_.end()) {
        if (it->second->type != std::type_index(typeid(T)))
            throw std::logic_error("component type name registered twice: " + std::string(name));
        return *it->second;
    }
    auto info = std::make_unique<TypeInfo>();
    info->name = std::string(name);
    info->type = std::type_index(typeid(T));
    info->bytes = sizeof(T);
    info->hasStart = !keepsEmptyStart<T>();
    if constexpr (detail::HasBind<T>) {
        Ops<T> binder(ops_, *info);
        T::bind(binder);
    }
    if constexpr (std::is_base_of_v<detail::ReportTaker, T>) {
        static_assert(detail::TakesAnyReports<T>,
                      "reports taken through two bases: name them all in TakenReports");
        detail::noteReports<T>(ops_, *info, typename T::TakenReports{});
    }
    const TypeInfo& ref = *info;
    typesByName_.emplace(info->name, &ref);
    defaultTypes_.emplace(info->type, &ref);  // the first name is the default
    types_.push_back(std::move(info));
    return ref;
}

template <class T>
const TypeInfo& Engine::typeFor() {
    if (const TypeInfo* hit = cachedType(&typeid(T))) return *hit;
    auto it = defaultTypes_.find(std::type_index(typeid(T)));
    const TypeInfo& info =
        it != defaultTypes_.end() ? *it->second : registerType<T>(typeid(T).name());
    cacheType(&typeid(T), info);
    return info;
}

template <class T, class... A>
T& Engine::makeComponent(SceneObject& o, const TypeInfo& type, A&&... args) {
    static_assert(alignof(T) <= Arena::kAlign, "a component aligned beyond the arena's");
    void* block = arena_.take(sizeof(T));
    T* c = nullptr;
    try {
        c = ::new (block) T(std::forward<A>(args)...);
    } catch (...) {
        arena_.give(block, sizeof(T));
        throw;
    }
    return static_cast<T&>(o.attach(std::unique_ptr<Component>(c), type, detail::phasesOf<T>()));
}

template <class T, class... A>
T& SceneObject::add(A&&... args) {
    const TypeInfo& type = engine_->typeFor<T>();
    return engine_->makeComponent<T>(*this, type, std::forward<A>(args)...);
}

template <class T, class... A>
T& SceneObject::addAs(std::string_view typeName, A&&... args) {
    const TypeInfo* type = engine_->typeByName(typeName);
    if (!type || type->type != std::type_index(typeid(T)))
        throw std::logic_error("component type not registered for this class: " +
                               std::string(typeName));
    return engine_->makeComponent<T>(*this, *type, std::forward<A>(args)...);
}

template <class T>
T* SceneObject::get() const {
    for (auto& c : components_)
        if (!c->removed_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

template <class T>
std::vector<T*> SceneObject::getAll() const {
    std::vector<T*> out;
    for (auto& c : components_)
        if (!c->removed_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
}

template <class T>
T* SceneObject::getInParent() const {
    for (const SceneObject* o = this; o; o = o->parent_)
        if (T* t = o->get<T>()) return t;
    return nullptr;
}

template <class T>
T* SceneObject::getInChildren(bool includeInactive) const {
    std::vector<SceneObject*> all;
    collect(all, includeInactive);
    for (SceneObject* o : all)
        if (T* t = o->get<T>()) return t;
    return nullptr;
}

template <class T>
std::vector<T*> SceneObject::getAllInChildren(bool includeInactive) const {
    std::vector<SceneObject*> all;
    collect(all, includeInactive);
    std::vector<T*> out;
    for (SceneObject* o : all)
        for (T* t : o->getAll<T>()) out.push_back(t);
    return out;
}

template <class T, class... A>
T& Engine::addSubsystem(A&&... args) {
    auto s = std::make_unique<T>(std::forward<A>(args)...);
    T& ref = *s;
    subsystemsByType_[std::type_index(typeid(T))] = s.get();
    subsystems_.push_back(std::move(s));
    return ref;
}

template <class T>
T* Engine::subsystem() const {
    auto it = subsystemsByType_.find(std::type_index(typeid(T)));
    return it == subsystemsByType_.end() ? nullptr : static_cast<T*>(it->second);
}

}  // namespace aisle
