#pragma once
// Small helpers the runtime tests share: a journal of what happened, a component that writes its
// lifecycle into it, and a local whose destructor shows that a sequence's frame was destroyed.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine.h"

namespace aisle::rtest {

inline constexpr double kFrame = 1.0 / 60.0;

struct Journal {
    std::vector<std::string> lines;
    void add(std::string line) { lines.push_back(std::move(line)); }
    // The lines that start with a prefix, in order (to pick one component's story).
    std::vector<std::string> with(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& l : lines)
            if (l.rfind(prefix, 0) == 0) out.push_back(l);
        return out;
    }
    int count(const std::string& line) const {
        int n = 0;
        for (const auto& l : lines) n += l == line;
        return n;
    }
    void clear() { lines.clear(); }
};

// Writes "<name>.<hook>" for every lifecycle hook; hooks can run extra code per frame.
class Probe : public Component {
  public:
    static constexpr unsigned kPhases = kUpdate | kLateUpdate;
    static void bind(Ops<Probe>& ops) {
        ops.add("ping", &Probe::ping);
        ops.add("pong", &Probe::pong);
    }
    Probe(Journal& journal, std::string name) : journal_(journal), name_(std::move(name)) {}

    std::function<void(Probe&)> onAwake, onEnabled, onUpdate, onLateUpdate, onDisabled, onDestroyed;
    void ping() { note("ping"); }
    void pong() { note("pong"); }
    void note(const std::string& what) { journal_.add(name_ + "." + what); }
    const std::string& name() const { return name_; }
    Journal& journal() { return journal_; }

  protected:
    void awake() override {
        note("awake");
        if (onAwake) onAwake(*this);
    }
    void onEnable() override {
        note("onEnable");
        if (onEnabled) onEnabled(*this);
    }
    void start() override { note("start"); }
    void update() override {
        note("update");
        if (onUpdate) onUpdate(*this);
    }
    void lateUpdate() override {
        note("lateUpdate");
        if (onLateUpdate) onLateUpdate(*this);
    }
    void onDisable() override {
        note("onDisable");
        if (onDisabled) onDisabled(*this);
    }
    void onDestroy() override {
        note("onDestroy");
        if (onDestroyed) onDestroyed(*this);
    }

  private:
    Journal& journal_;
    std::string name_;
};

// A component with no per-frame phases and no operations: an owner for sequences.
class Owner : public Component {};

// Lives in a sequence's frame: its destructor runs when the frame is destroyed.
struct FrameGuard {
    Journal* journal;
    std::string line;
    FrameGuard(Journal* j, std::string l) : journal(j), line(std::move(l)) {}
    FrameGuard(const FrameGuard&) = delete;
    FrameGuard& operator=(const FrameGuard&) = delete;
    ~FrameGuard() { journal->add(line); }
};

inline void runFrames(Engine& e, int n, double dt = kFrame) {
    for (int i = 0; i < n; ++i) e.frame(dt);
}

}  // namespace aisle::rtest
