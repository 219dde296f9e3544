#pragma once
// A component that writes down every physics report its object receives, in order.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_reports.h"
#include "platform/reports.h"
#include "platform/scene_object.h"

namespace aisle::testing {

class ContactProbe : public Component, public TakesReports<PhysicsReports> {
  public:
    std::vector<std::string> log;  // "enter X", "exit X", "trigger-enter X", "trigger-exit X"
    std::vector<Collision> enters;
    std::map<std::string, int> stays;
    std::function<void(const Collision&)> whenEntered;  // runs inside the report

    void onCollisionEnter(const Collision& c) override {
        enters.push_back(c);
        log.push_back("enter " + (c.other ? c.other->name() : std::string("?")));
        if (whenEntered) whenEntered(c);
    }
    void onCollisionExit(SceneObject& o) override { log.push_back("exit " + o.name()); }
    void onTriggerEnter(SceneObject& o) override { log.push_back("trigger-enter " + o.name()); }
    void onTriggerStay(SceneObject& o) override { ++stays[o.name()]; }
    void onTriggerExit(SceneObject& o) override { log.push_back("trigger-exit " + o.name()); }
    // "own -> other" by the colliders' objects, per step.
    std::map<std::string, int> overlaps;
    void onTriggerOverlap(const TriggerOverlap& t) override {
        auto name = [](const Ref<Collider>& c) {
            return c ? c.get()->object().name() : std::string("?");
        };
        ++overlaps[name(t.own) + " -> " + name(t.other)];
    }
};

}  // namespace aisle::testing
