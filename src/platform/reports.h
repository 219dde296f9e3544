#pragma once
// How subsystems hand their reports (contacts, triggers, 2D triggers ...) to components, without
// a hook per subsystem on Component.
//
// A subsystem declares one small interface of report calls, with a name for it:
//
//     class PhysicsReports {
//       public:
//         static constexpr std::string_view kReports = "physics";
//         virtual void onTriggerEnter(SceneObject&) {}
//         ...
//       protected:
//         ~PhysicsReports() = default;
//     };
//
// and delivers through a ReportChannel<PhysicsReports>. A component takes them by deriving from
// TakesReports<PhysicsReports, ...> and overriding the calls it wants. Its type's registration
// notes which reports it takes, so a delivery skips every other component without a call.
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/component.h"
#include "platform/handle.h"
#include "platform/ops.h"
#include "platform/scene_object.h"

namespace aisle {

template <class... I>
struct ReportList {};

namespace detail {
struct ReportTaker {};
}  // namespace detail

// Derive a component from this to take the reports of the interfaces named. A class that gets
// them through two such bases names them all: `using TakenReports = ReportList<A, B>;`.
template <class... I>
class TakesReports : public detail::ReportTaker, public I... {
  public:
    using TakenReports = ReportList<I...>;

  protected:
    ~TakesReports() = default;
};

namespace detail {
template <class T, class I>
void* reportCast(Component& c) {
    return static_cast<I*>(&static_cast<T&>(c));
}
template <class T, class... I>
void noteReports(OpNames& names, TypeInfo& info, ReportList<I...>) {
    (info.reports.push_back({names.intern(I::kReports), &reportCast<T, I>}), ...);
}
}  // namespace detail

// One subsystem's way to its components. Keep one per engine (it holds the interned name).
template <class I>
class ReportChannel {
  public:
    explicit ReportChannel(OpNames& names) : reports_(names.intern(I::kReports)) {}

    // The component's side of I, or null when its type does not take these reports.
    I* receiver(Component& c) const { return static_cast<I*>(c.type().reportsAs(reports_, c)); }

    // Calls fn(I&) on every component of `o` that takes these reports, in the order they were
    // added, switched off ones included. A component added by a report waits for the next one;
    // one removed or destroyed by a report gets no more.
    template <class F>
    void deliver(SceneObject& o, F&& fn) {
        // A report may lead to another delivery on this channel: a nested one keeps its own list.
        std::vector<Taker> nested;
        std::vector<Taker>& takers = delivering_ ? nested : takers_;
        takers.clear();
        for (const auto& c : o.components())
            if (!c->destroyed())
                if (I* r = receiver(*c)) takers.push_back({c->ref(), r});
        if (takers.empty()) return;
        const bool outer = !delivering_;
        delivering_ = true;
        struct Done {
            ReportChannel& ch;
            bool outer;
            ~Done() {
                if (outer) ch.delivering_ = false;
            }
        } done{*this, outer};
        for (const Taker& t : takers) {
            // While its handle still resolves, the component is the one the side was taken from.
            Component* c = t.component.get();
            if (c && !c->destroyed()) fn(*t.side);
        }
    }

  private:
    struct Taker {
        Ref<Component> component;
        I* side;
    };
    OpId reports_;
    std::vector<Taker> takers_;
    bool delivering_ = false;
};

}  // namespace aisle
