// Every screen of the game fits whole into windows of any shape, and its text stays readable:
// each scene is built on a wide, a tall and the smallest allowed screen with every panel shown,
// and every button, food item and label must lie inside the screen (but for the bars floating
// over the scene), no text under 14 px.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "content/scenes.h"
#include "flow/keys.h"
#include "platform/engine.h"
#include "platform/install.h"
#include "platform/ui/button.h"
#include "platform/ui/drag_events.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"

namespace aisle {
namespace {

constexpr float kSmallestText = 14;  // pixels

std::string pathOf(const SceneObject& o) {
    std::string p = o.name();
    for (const SceneObject* a = o.parent(); a; a = a->parent()) p = a->name() + "/" + p;
    return p;
}

struct Case {
    const char* scene;
    Screen screen;
};

class ScreenFit : public ::testing::TestWithParam<Case> {};

TEST_P(ScreenFit, EverythingIsInsideAndReadable) {
    const Case c = GetParam();
    Engine e;
    installSubsystems(e);
    content::install(e);
    e.subsystem<Ui>()->setScreen(c.screen);
    e.startWith("Splash");  // the services, with their ad panels
    if (std::string(c.scene) != "Splash") {
        e.loadScene(c.scene);
        e.frame(1.0 / 60);
    }
    ASSERT_EQ(e.currentScene(), c.scene);
    // Every panel, pop-up, sign and level shown at once: each must fit on its own.
    e.forEachObject([](SceneObject& o) { o.setActive(true); });

    const float w = float(c.screen.width), h = float(c.screen.height);
    constexpr float slack = 0.5f;  // rounding of the layout
    std::ostringstream outside, small;
    int checked = 0;
    for (const UiDrawItem& it : e.subsystem<Ui>()->drawList()) {
        const SceneObject& o = *it.object;
        const bool matters = o.get<Button>() || o.get<DragEvents>() || it.text;
        if (!matters) continue;
        ++checked;
        const Rect& r = it.rect;
        // A world canvas floats over what it belongs to and leaves the screen with it.
        const bool floating = it.canvas && it.canvas->space == Canvas::Space::World;
        if (!floating &&
            (r.min.x < -slack || r.min.y < -slack || r.max.x > w + slack || r.max.y > h + slack))
            outside << "\n  " << pathOf(o) << " at (" << r.min.x << ", " << r.min.y << ")-("
                    << r.max.x << ", " << r.max.y << ")";
        if (it.text && !it.text->text().empty() && it.text->fontSize * it.scale < kSmallestText)
            small << "\n  " << pathOf(o) << ": " << it.text->fontSize * it.scale << " px";
    }
    EXPECT_GT(checked, 3);
    EXPECT_TRUE(outside.str().empty()) << "outside the " << c.screen.width << "x" << c.screen.height
                                       << " screen:" << outside.str();
    EXPECT_TRUE(small.str().empty()) << "text under " << kSmallestText << " px:" << small.str();
}

std::vector<Case> cases() {
    std::vector<Case> out;
    for (const char* scene : {"Splash", "MainMenu", "LevelSelection", "GamePlay", "GameComplete",
                              "GameOver", "Training"})
        for (Screen s : {Screen{1280, 720}, Screen{720, 1280}, Screen{640, 360}, Screen{640, 1400},
                         Screen{2400, 1080}})
            out.push_back({scene, s});
    return out;
}

INSTANTIATE_TEST_SUITE_P(AllScenes, ScreenFit, ::testing::ValuesIn(cases()), [](const auto& tc) {
    return std::string(tc.param.scene) + "_" + std::to_string(tc.param.screen.width) + "x" +
           std::to_string(tc.param.screen.height);
});

// The menu's own buttons and the way to the training ground share the screen without one
// covering another, so each takes its own presses.
TEST(MainMenuLayout, NoButtonCoversAnother) {
    for (Screen screen : {Screen{1280, 720}, Screen{720, 1280}, Screen{640, 360}}) {
        Engine e;
        installSubsystems(e);
        content::install(e);
        e.subsystem<Ui>()->setScreen(screen);
        e.startWith("Splash");
        e.loadScene("MainMenu");
        e.frame(1.0 / 60);
        std::vector<std::pair<std::string, Rect>> buttons;
        for (const UiDrawItem& it : e.subsystem<Ui>()->drawList())
            if (it.object->get<Button>() && it.object->parent() &&
                it.object->parent()->name() == "Canvas")
                buttons.emplace_back(pathOf(*it.object), it.rect);
        ASSERT_GE(buttons.size(), 7u);
        for (std::size_t i = 0; i < buttons.size(); ++i)
            for (std::size_t j = i + 1; j < buttons.size(); ++j) {
                const Rect &a = buttons[i].second, &b = buttons[j].second;
                const bool apart = a.max.x <= b.min.x || b.max.x <= a.min.x || a.max.y <= b.min.y ||
                                   b.max.y <= a.min.y;
                EXPECT_TRUE(apart) << buttons[i].first << " and " << buttons[j].first << " on "
                                   << screen.width << "x" << screen.height;
            }
    }
}

}  // namespace
}  // namespace aisle
