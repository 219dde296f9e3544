#include "flow/count_down_timer.h"
#include "flow/flow_sounds.h"

#include <gtest/gtest.h>

#include "flow/flow_types.h"
#include "flow/keys.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/ui/text.h"

namespace aisle {
namespace {

constexpr double kFrame = 1.0 / 60;

void runFor(Engine& e, double seconds) {
    const int frames = static_cast<int>(std::ceil(seconds / kFrame - 1e-6));
    for (int i = 0; i < frames; ++i) e.frame(kFrame);
}

TEST(CountDownTimerFormat, MinutesAndSecondsWithLeadingZeros) {
    const std::pair<float, const char*> cases[] = {
        {100, "01:40"},   {59.99f, "00:59"}, {0.4f, "00:00"}, {0, "00:00"},
        {6000, "100:00"}, {61, "01:01"},     {-3, "00:00"},   {3599.5f, "59:59"},
    };
    for (auto [t, text] : cases) EXPECT_EQ(CountDownTimer::format(t), text) << t;
}

class Countdown : public ::testing::Test {
  protected:
    void SetUp() override {
        audio = &e.addSubsystem<Audio>(e);
        registerFlowTypes(e);
        registerFlowSounds(e.assets());
        e.registerScene(std::string(scenes::GameOver), [](Engine& en) { en.createObject("Over"); });
        SceneObject& o = e.createObject("Timer");
        o.setActive(false);  // the first order shows it
        label = o.add<Text>().refAs<Text>();
        timer = o.add<CountDownTimer>().refAs<CountDownTimer>();
        timer->Time_Remaining = label;
        object = o.ref();
        e.frame(kFrame);  // the first frame runs at 0
    }
    std::uint32_t ticks() const { return audio->playCount(sounds::Tick); }
    Engine e;
    Audio* audio = nullptr;
    ObjectRef object;
    Ref<Text> label;
    Ref<CountDownTimer> timer;
};

TEST_F(Countdown, CountsOnlyOnceItsObjectIsShown) {
    runFor(e, 5);
    EXPECT_EQ(timer->timeRemaining, 100);
    object->setActive(true);
    e.frame(kFrame);
    EXPECT_EQ(label->text(), "01:39");
}

// The last ten seconds: the label turns the warning colour and swells at each tick, then
// eases back; a restart's fresh countdown above ten looks as before.
TEST_F(Countdown, TheLastTenSecondsWarnInColourAndPulseWithEachTick) {
    const Color normal{0.9f, 0.9f, 1, 1};
    label->color = normal;
    timer->timeRemaining = 10.5f;
    object->setActive(true);
    auto scale = [&] { return label->object().localScale().x; };
    runFor(e, 0.3);
    EXPECT_EQ(label->color, normal);
    EXPECT_EQ(scale(), 1);
    runFor(e, 0.25);  // just under ten: the first tick
    ASSERT_LT(timer->timeRemaining, 10);
    EXPECT_EQ(ticks(), 1u);
    EXPECT_EQ(label->color, timer->warnColor);
    EXPECT_GT(scale(), 1 + timer->pulse * 0.8f);
    runFor(e, 0.4);
    EXPECT_EQ(scale(), 1) << "the pulse eases back within the second";
    EXPECT_EQ(label->color, timer->warnColor);
    runFor(e, 0.6);  // just past the next tick
    EXPECT_GT(scale(), 1);
    timer->timeRemaining = 30;
    e.frame(kFrame);
    EXPECT_EQ(label->color, normal);
    EXPECT_EQ(scale(), 1);
}

TEST_F(Countdown, RunningOutShowsZeroAndLosesOneSecondLater) {
    timer->timeRemaining = 0.5f;
    object->setActive(true);
    e.frame(1.0);  // jumps past 0 in one frame
    EXPECT_EQ(timer->timeRemaining, 0);
    EXPECT_EQ(label->text(), "00:00");
    EXPECT_EQ(e.scheduler().runningSequences(), 1u);
    runFor(e, 0.9);
    EXPECT_EQ(label->text(), "00:00");
    EXPECT_EQ(e.scheduler().runningSequences(), 1u);  // started once, not on every frame at 0
    EXPECT_EQ(e.currentScene(), "");
    runFor(e, 0.15);
    EXPECT_EQ(e.currentScene(), scenes::GameOver);
}

TEST_F(Countdown, APendingFailWaitsOutThePause) {
    timer->timeRemaining = 0.1f;
    object->setActive(true);
    runFor(e, 0.5);
    ASSERT_TRUE(timer->failing());
    timer->setEnabled(false);
    e.setTimeScale(0);
    runFor(e, 5);
    EXPECT_EQ(e.currentScene(), "");
    e.setTimeScale(1);
    runFor(e, 0.65);
    EXPECT_EQ(e.currentScene(), scenes::GameOver);
}

TEST_F(Countdown, AFailCutOffByHidingTheTimerStartsAgainWhenShown) {
    timer->timeRemaining = 0.1f;
    object->setActive(true);
    runFor(e, 0.5);
    object->setActive(false);  // the sequence stops with its object
    runFor(e, 2);
    EXPECT_EQ(e.currentScene(), "");
    object->setActive(true);
    runFor(e, 1.05);
    EXPECT_EQ(e.currentScene(), scenes::GameOver);
}

TEST_F(Countdown, TicksOnceForEachOfTheLastTenSeconds) {
    // A long frame jumping several seconds ticks once, not for each second skipped.
    timer->timeRemaining = 15;
    object->setActive(true);
    e.frame(8);
    EXPECT_EQ(ticks(), 1u);

    timer->timeRemaining = 12;
    runFor(e, 2.5);
    EXPECT_EQ(ticks(), 2u);    // 00:09 just shown
    timer->setEnabled(false);  // paused: the clock and its ticks hold
    runFor(e, 3);
    EXPECT_EQ(ticks(), 2u);
    timer->setEnabled(true);
    runFor(e, 9.4);
    EXPECT_EQ(label->text(), "00:00");
    EXPECT_EQ(ticks(), 11u);
    runFor(e, 0.3);  // time up: the game-over screen has its own sound, no extra tick
    EXPECT_EQ(timer->timeRemaining, 0);
    EXPECT_EQ(ticks(), 11u);
}

TEST_F(Countdown, ADisabledCountdownHoldsItsTime) {
    object->setActive(true);
    runFor(e, 1);
    timer->setEnabled(false);
    const float held = timer->timeRemaining;
    runFor(e, 3);
    EXPECT_EQ(timer->timeRemaining, held);
    timer->setEnabled(true);
    runFor(e, 1);
    EXPECT_LT(timer->timeRemaining, held);
}

}  // namespace
}  // namespace aisle
