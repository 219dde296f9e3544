/*
 * Tests the in-level controller against a hand-built game scene of fifteen levels, each with its
 * own timer, and one player carrying an order controller per level. A stored level number goes
 * into the engine's settings first, then build() makes the scene and runs one frame, and the
 * helpers read back which levels, order controllers and timers are on. The pause tests start from
 * the same scene and follow the engine's time scale through pausing, resuming and leaving for the
 * main menu.
 */
#include "flow/ingamelevel.h"

#include <gtest/gtest.h>

#include "flow/count_down_timer.h"
#include "flow/flow_types.h"
#include "flow/keys.h"
#include "platform/engine.h"

namespace aisle {
namespace {

// Stands in for the fifteen order controllers: the in-level controller only switches them on.
class Controller : public Component {};

// The helpers read the scene through the controller's own lists, so build() must have run before
// any of them is called.
class InLevel : public ::testing::Test {
  protected:
    void SetUp() override {
        registerFlowTypes(e);
        // One class goes in under fifteen names, so type().name is what tells the order
        // controllers apart in enabledControllers().
        for (int n = 1; n <= levels::kCount; ++n)
            e.registerType<Controller>(levels::orderControllerName(n));
        e.registerScene(std::string(scenes::MainMenu), [](Engine& en) { en.createObject("Menu"); });
    }
    void build() {
        SceneObject& root = e.createObject("GamePlay");
        SceneObject& player = e.createObject("Player", &root);
        SceneObject& pause = e.createObject("PauseScreen", &root);
        pause.setActive(false);
        auto& in = root.add<Ingamelevel>();
        in.Player = player.ref();
        in.pausescreen = pause.ref();
        for (int n = 1; n <= levels::kCount; ++n) {
            SceneObject& level = e.createObject("Level" + std::to_string(n), &root);
            SceneObject& t = e.createObject("Timer", &level);
            t.add<CountDownTimer>();
            in.levels.push_back(level.ref());
            in.Timers.push_back(t.ref());
            // Added switched off, so whatever enabledControllers() finds was turned on by the
            // in-level controller.
            player.addAs<Controller>(levels::orderControllerName(n)).setEnabled(false);
        }
        controller = in.refAs<Ingamelevel>();
        e.frame(1.0 / 60);
    }
    std::vector<int> activeLevels() const {
        // The results are positions from 0, while object names count from 1: position 6 is the
        // object Level7.
        std::vector<int> out;
        for (std::size_t i = 0; i < controller->levels.size(); ++i)
            if (controller->levels[i]->activeSelf()) out.push_back(static_cast<int>(i));
        return out;
    }
    std::vector<std::string> enabledControllers() const {
        std::vector<std::string> out;
        for (auto& c : controller->Player->components())
            if (c->enabled()) out.push_back(c->type().name);
        return out;
    }
    std::vector<bool> timersEnabled() const {
        std::vector<bool> out;
        for (const ObjectRef& t : controller->Timers)
            out.push_back(t->get<CountDownTimer>()->enabled());
        return out;
    }
    int warnings() {
        int n = 0;
        for (const auto& l : e.log().lines()) n += l.level == LogLevel::Warning;
        return n;
    }

    Engine e;
    Ref<Ingamelevel> controller;
};

struct SetUpCase {
    // Empty means the setting is never written, as on a first run.
    std::optional<int> stored;
    int index;
    const char* controllerName;
    const char* logLine;
    int warnings;
};

class LevelSetUp : public InLevel, public ::testing::WithParamInterface<SetUpCase> {};

TEST_P(LevelSetUp, ShowsTheStoredLevelAndSwitchesOnItsController) {
    const SetUpCase c = GetParam();
    // The setting has to be in place before build(), whose frame is where the controller gets to
    // act on it.
    if (c.stored) e.writeSetting(keys::Levelnumber, *c.stored);
    build();
    // Comparing whole lists also fails the test when a second level or order controller is left
    // on.
    EXPECT_EQ(activeLevels(), std::vector<int>{c.index});
    EXPECT_EQ(enabledControllers(), std::vector<std::string>{c.controllerName});
    EXPECT_TRUE(e.log().contains(c.logLine));
    EXPECT_EQ(warnings(), c.warnings);
    EXPECT_EQ(controller->levelIndex(), c.index);
    if (c.stored) {
        EXPECT_EQ(e.readSetting(keys::Levelnumber), *c.stored);  // a bad value is not rewritten
    }
}

// With fifteen levels 14 is the last good index and 15 the first bad one. A bad number falls back
// to index 0 with one warning, while a missing number does so silently.
INSTANTIATE_TEST_SUITE_P(Stored, LevelSetUp,
                         ::testing::Values(SetUpCase{std::nullopt, 0, "TakeOrder", "Level1", 0},
                                           SetUpCase{6, 6, "TakeOrder7", "Level7", 0},
                                           SetUpCase{14, 14, "TakeOrder15", "Level15", 0},
                                           SetUpCase{15, 0, "TakeOrder", "Level1", 1},
                                           SetUpCase{-1, 0, "TakeOrder", "Level1", 1},
                                           SetUpCase{1000000, 0, "TakeOrder", "Level1", 1}));

// If the second pause remembered the current scale, 0, as the one to go back to, resume would
// leave the game frozen.
TEST_F(InLevel, PauseTwiceStaysFrozenAndResumeThaws) {
    build();
    controller->pause();
    controller->pause();
    EXPECT_EQ(e.time().timeScale, 0);
    EXPECT_TRUE(controller->pausescreen->activeSelf());
    EXPECT_EQ(timersEnabled(), std::vector<bool>(levels::kCount, false));
    controller->resume();
    EXPECT_EQ(e.time().timeScale, 1);
    EXPECT_FALSE(controller->pausescreen->activeSelf());
    EXPECT_EQ(timersEnabled(), std::vector<bool>(levels::kCount, true));
}

// Paused in the very frame a result screen is asked for (a pending game over firing after the
// Escape key was handled): the next scene must not open frozen with nothing to unfreeze it.
TEST_F(InLevel, APauseThatMeetsTheLevelsEndGoesWithIt) {
    build();
    controller->pause();
    // Loads the scene directly instead of through MainScene(), so the speed has to be restored by
    // the controller's scene going away.
    e.loadScene(scenes::MainMenu);
    e.frame(1.0 / 60);
    EXPECT_EQ(e.currentScene(), scenes::MainMenu);
    EXPECT_EQ(e.time().timeScale, 1);
}

TEST_F(InLevel, MainMenuFromThePauseScreenRunsAtNormalSpeed) {
    build();
    controller->pause();
    controller->MainScene();
    // Checked before the frame that switches scenes: MainScene() itself restores the speed.
    EXPECT_EQ(e.time().timeScale, 1);
    e.frame(1.0 / 60);
    EXPECT_EQ(e.currentScene(), scenes::MainMenu);
}

TEST_F(InLevel, ButtonsReachTheControllerByName) {
    build();
    controller->object().sendMessage("pause");
    EXPECT_EQ(e.time().timeScale, 0);
    controller->object().sendMessage("resume");
    EXPECT_EQ(e.time().timeScale, 1);
}

}  // namespace
}  // namespace aisle
