// The fighter's screen fits phones of every shape: on each screen every button, bar and text is
// inside, captions are readable, buttons are big enough for a thumb and overlap nothing, and
// the action buttons sit in the right thumb's half.
#include "content/fight_hud.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "character/character_hud.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/install.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"

namespace aisle {
namespace {

constexpr float kSmallestText = 14;    // pixels
constexpr float kSmallestButton = 44;  // pixels, each side

class FightHudFit : public ::testing::TestWithParam<Screen> {};

bool overlap(const Rect& a, const Rect& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

TEST_P(FightHudFit, EverythingIsInsideReadableWithinReachAndApart) {
    const Screen screen = GetParam();
    Engine e;
    installSubsystems(e);
    e.subsystem<Ui>()->setScreen(screen);
    const content::FightHud hud = content::buildFightHud(e);
    hud.prompt->setText("Pick up the training sword");
    e.forEachObject([](SceneObject& o) { o.setActive(true); });

    const float w = float(screen.width), h = float(screen.height);
    constexpr float slack = 0.5f;
    std::ostringstream faults;
    std::map<std::string, Rect> solid;  // what must not overlap: buttons, bars, the prompt
    for (const UiDrawItem& it : e.subsystem<Ui>()->drawList()) {
        const SceneObject& o = *it.object;
        const Rect& r = it.rect;
        const bool isButton = o.get<Button>() != nullptr;
        if (isButton || it.text || o.get<Slider>()) {
            if (r.min.x < -slack || r.min.y < -slack || r.max.x > w + slack || r.max.y > h + slack)
                faults << "\n  " << o.name() << " is outside";
            if (o.name() != "Caption") solid[o.name()] = r;
        }
        if (it.text && !it.text->text().empty() && it.text->fontSize * it.scale < kSmallestText)
            faults << "\n  " << o.parent()->name() << "/" << o.name() << " text is "
                   << it.text->fontSize * it.scale << " px";
        if (isButton &&
            (r.max.x - r.min.x < kSmallestButton || r.max.y - r.min.y < kSmallestButton))
            faults << "\n  " << o.name() << " is too small for a thumb";
    }
    for (const content::FightButton& b : content::fightButtons()) {
        auto it = solid.find(std::string(b.button));
        if (it == solid.end()) {
            faults << "\n  no button " << b.button;
            continue;
        }
        // Acting is the right thumb's; the stick is the left's.
        const bool dropping = b.button == "RT" || b.button == "LT";
        if (!dropping && (it->second.min.x + it->second.max.x) / 2 < w / 2)
            faults << "\n  " << b.button << " is out of the right thumb's half";
    }
    for (auto a = solid.begin(); a != solid.end(); ++a)
        for (auto b = std::next(a); b != solid.end(); ++b)
            if (overlap(a->second, b->second))
                faults << "\n  " << a->first << " overlaps " << b->first;
    EXPECT_EQ(solid.size(), content::fightButtons().size() + 3);  // and two bars and the prompt
    EXPECT_TRUE(faults.str().empty()) << screen.width << "x" << screen.height << faults.str();
}

INSTANTIATE_TEST_SUITE_P(Screens, FightHudFit,
                         ::testing::Values(Screen{640, 360}, Screen{720, 1280}, Screen{1280, 720},
                                           Screen{2400, 1080}, Screen{640, 1400}),
                         [](const auto& tc) {
                             return std::to_string(tc.param.width) + "x" +
                                    std::to_string(tc.param.height);
                         });

// A finger on each button, on a small landscape and a tall portrait screen, holds that button
// of the input and no other, until it lifts.
TEST(FightHud, EachTouchButtonHoldsItsInputButton) {
    for (const Screen screen : {Screen{640, 360}, Screen{720, 1280}}) {
        Engine e;
        installSubsystems(e);
        e.subsystem<Ui>()->setScreen(screen);
        const content::FightHud hud = content::buildFightHud(e);
        e.frame(1.0 / 60);
        Input& input = *e.subsystem<Input>();
        std::map<std::string, Vec2> centres;
        for (const UiDrawItem& it : e.subsystem<Ui>()->drawList())
            if (it.button) centres[it.object->name()] = it.rect.center();
        for (const content::FightButton& b : content::fightButtons()) {
            const std::string name(b.button);
            ASSERT_TRUE(centres.count(name)) << name;
            input.pointerDown(centres[name], 1);
            e.frame(1.0 / 60);
            e.frame(1.0 / 60);
            for (const content::FightButton& other : content::fightButtons())
                EXPECT_EQ(input.buttonHeld(other.button), other.button == b.button)
                    << screen.width << "x" << screen.height << ": a finger on " << name << ", "
                    << other.button;
            input.pointerUp(centres[name], 1);
            e.frame(1.0 / 60);
            e.frame(1.0 / 60);
            EXPECT_FALSE(input.buttonHeld(b.button)) << name << " stays held after the lift";
        }
    }
}

// The pieces the scene wires to the lock-on, the controller and the display are all there.
TEST(FightHud, HandsOverTheMarkerThePromptAndTheBars) {
    Engine e;
    installSubsystems(e);
    const content::FightHud hud = content::buildFightHud(e);
    ASSERT_NE(hud.aim, nullptr);
    ASSERT_NE(hud.aimCanvas, nullptr);
    EXPECT_EQ(hud.aim->object().parent(), &hud.aimCanvas->object());
    EXPECT_FALSE(hud.aim->object().activeSelf());  // shown by the lock-on
    EXPECT_FALSE(hud.prompt->object().activeSelf());
    ASSERT_NE(hud.hud, nullptr);
    EXPECT_EQ(hud.hud->healthBar.get(), hud.health);
    EXPECT_EQ(hud.hud->staminaBar.get(), hud.stamina);
    EXPECT_EQ(hud.buttons.size(), content::fightButtons().size());
}

}  // namespace
}  // namespace aisle
