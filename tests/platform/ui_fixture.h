#pragma once
// A small interface to poke at: an engine with the standard subsystems, one canvas at the
// reference resolution, helpers for elements, and a component that writes down what reaches it.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine.h"
#include "platform/input.h"
#include "platform/install.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/drag_events.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/trigger_area_2d.h"
#include "platform/ui/ui_system.h"

namespace aisle::uitest {

inline std::vector<std::string>* journalOf(Engine& e) {
    return e.service<std::vector<std::string>>();
}

// Writes each call and report into the journal the test provides to the engine.
class Recorder : public Component, public TakesReports<Trigger2DReports> {
  public:
    static void bind(Ops<Recorder>& ops) {
        ops.add("ping", &Recorder::ping);
        ops.add("count", &Recorder::count);
        ops.add("say", &Recorder::say);
        ops.addRaw("at", [](Recorder& r, const Arg& a) {
            auto p = a.as<Vec2>();
            r.note(p ? "at " + std::to_string(int(p->x)) + "," + std::to_string(int(p->y))
                     : std::string("at nowhere"));
        });
    }
    void ping() { note("ping"); }
    void count(int n) { note("count " + std::to_string(n)); }
    void say(std::string s) { note("say " + s); }
    void onTriggerEnter2D(SceneObject& o) override { note("enter " + o.name()); }
    void onTriggerExit2D(SceneObject& o) override { note("exit " + o.name()); }

  private:
    void note(std::string s) {
        if (auto* j = journalOf(engine())) j->push_back(object().name() + ": " + s);
    }
};

class UiTest : public ::testing::Test {
  protected:
    UiTest() {
        installSubsystems(e);
        e.provide(&journal);
        e.registerType<Recorder>("Recorder");
        e.trace().setOutput(&traceOut);
        canvas = &e.createObject("Canvas");
        canvas->add<Canvas>();
        input = e.subsystem<Input>();
        ui = e.subsystem<Ui>();
        e.assets().sounds.add(std::string(kClick),
                              SoundRecipe::chime({{0, 0.05, 1200, 1200, 0.5, 0}}));
        ui->setClickSound(std::string(kClick));
    }
    static constexpr std::string_view kClick = "click";

    // A fixed-size element centred at a point of the canvas (pixels from the bottom-left).
    SceneObject& element(const std::string& name, Vec2 centre, Vec2 size,
                         SceneObject* parent = nullptr) {
        SceneObject& o = e.createObject(name, parent ? parent : canvas);
        addRect(o, {0, 0}, {0, 0}, size).setPivot({0.5f, 0.5f});
        o.get<RectTransform>()->setAnchoredPosition(centre);
        return o;
    }
    SceneObject& picture(const std::string& name, Vec2 centre, Vec2 size,
                         SceneObject* parent = nullptr) {
        SceneObject& o = element(name, centre, size, parent);
        o.add<Image>(Color{1, 1, 1, 1});
        return o;
    }
    // A button whose click pings a recorder on itself.
    Button& button(const std::string& name, Vec2 centre, Vec2 size, SceneObject* parent = nullptr) {
        SceneObject& o = picture(name, centre, size, parent);
        auto& b = o.add<Button>();
        b.onClick.add(o.add<Recorder>(), "ping");
        return b;
    }

    void click(Vec2 at) {
        input->pointerDown(at);
        e.frame(1.0 / 60);
        input->pointerUp(at);
        e.frame(1.0 / 60);
    }

    // The trace's events of one kind.
    std::vector<nlohmann::json> events(const std::string& ev) const {
        std::vector<nlohmann::json> out;
        std::istringstream lines(traceOut.str());
        for (std::string line; std::getline(lines, line);) {
            auto j = nlohmann::json::parse(line);
            if (j["ev"] == ev) out.push_back(j);
        }
        return out;
    }

    // Declared before the engine, which may still write while it goes.
    std::vector<std::string> journal;
    std::ostringstream traceOut;
    Engine e;
    SceneObject* canvas = nullptr;
    Input* input = nullptr;
    Ui* ui = nullptr;
};

}  // namespace aisle::uitest
