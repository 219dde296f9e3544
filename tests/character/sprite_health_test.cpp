// The floating health bar: its two bars, the damage number of a run of hits and when it clears,
// the frame-counted run-down, turning to the camera, and a bar without a character.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "character/sprite_health.h"
#include "character/test_character.h"
#include "platform/engine.h"
#include "platform/render.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"

namespace aisle {
namespace {

using test::TestCharacter;

constexpr double kFrame = 1.0 / 60;

// A dummy of 100 health with its bar 2 m up; the main camera 5 m in front of it.
struct Dummy {
    Engine e;
    SceneObject& body = e.createObject("Dummy");
    TestCharacter& character = body.add<TestCharacter>(100.f);
    SceneObject& bar = e.createObject("Bar", &body);
    Slider& health = e.createObject("Health", &bar).add<Slider>();
    Slider& delayed = e.createObject("Delayed", &bar).add<Slider>();
    Text& counter = e.createObject("Counter", &bar).add<Text>();
    SpriteHealth& sprite = bar.add<SpriteHealth>();
    SceneObject& cam = e.createObject("MainCamera");

    explicit Dummy(float smooth = 1) {
        cam.add<Camera>();
        cam.setPosition({0, 1.5f, -5});
        bar.setLocalPosition({0, 2, 0});
        sprite.healthSlider = health.refAs<Slider>();
        sprite.damageDelay = delayed.refAs<Slider>();
        sprite.damageCounter = counter.refAs<Text>();
        sprite.smoothDamageDelay = smooth;
        counter.setText("stale");
        e.frame(kFrame);
    }
    // A hit as the enemy motor lands it: the health goes down and the bar is told.
    void hit(float value) {
        character.health -= value;
        sprite.Damage(value);
    }
    void run(double seconds) {
        for (double t = 0; t < seconds - 1e-9; t += kFrame) e.frame(kFrame);
    }
    // Frames until the delayed bar has caught up (the run is over); -1 if it never does.
    int runOut(int limit = 1000) {
        for (int n = 0; n < limit; ++n) {
            if (!sprite.inDelayNow()) return n;
            e.frame(kFrame);
        }
        return -1;
    }
};

TEST(SpriteHealthStart, BarsFullAtTheStartingHealthAndTheNumberEmpty) {
    Dummy d;
    EXPECT_EQ(d.health.maxValue(), 100);
    EXPECT_EQ(d.health.value(), 100);
    EXPECT_EQ(d.delayed.maxValue(), 100);
    EXPECT_EQ(d.delayed.value(), 100);
    EXPECT_EQ(d.counter.text(), "");
}

TEST(SpriteHealthStart, WithoutACharacterItWarnsAndGoes) {
    Engine e;
    SceneObject& holder = e.createObject("Crate");
    SceneObject& bar = e.createObject("Bar", &holder);
    bar.add<SpriteHealth>();
    e.frame(kFrame);
    EXPECT_TRUE(e.log().contains("The character must have a ICharacter Interface"));
    EXPECT_EQ(holder.children().size(), 0u);
    EXPECT_EQ(e.find("Bar"), nullptr);
}

TEST(SpriteHealthCounter, TwoDigitsAtLeastWholeNumbers) {
    const std::pair<float, const char*> cases[] = {
        {0, "00"},    {5, "05"},    {10, "10"},   {99, "99"},     {150, "150"},
        {4.5f, "05"}, {9.6f, "10"}, {0.4f, "00"}, {1234, "1234"}, {-5, "-05"},
    };
    for (auto [value, want] : cases) EXPECT_EQ(SpriteHealth::counterText(value), want) << value;
}

TEST(SpriteHealthRun, ThreeHitsCountUpTheDelayedBarRunsDownThenTheNumberClears) {
    Dummy d;
    d.hit(10);
    EXPECT_EQ(d.counter.text(), "10");
    d.e.frame(kFrame);
    d.hit(10);
    EXPECT_EQ(d.counter.text(), "20");
    d.e.frame(kFrame);
    d.hit(10);
    EXPECT_EQ(d.counter.text(), "30");
    EXPECT_EQ(d.health.value(), 70);

    float last = d.delayed.value();
    for (int n = 0; n < 40 && d.sprite.inDelayNow(); ++n) {
        d.e.frame(kFrame);
        EXPECT_LE(d.delayed.value(), last);
        EXPECT_GE(d.delayed.value(), 70);
        last = d.delayed.value();
    }
    EXPECT_FALSE(d.sprite.inDelayNow());
    EXPECT_EQ(d.delayed.value(), 70);
    EXPECT_EQ(d.health.value(), 70);
    d.run(1.45);
    EXPECT_EQ(d.counter.text(), "30");
    d.run(0.1);
    EXPECT_EQ(d.counter.text(), "");
}

TEST(SpriteHealthRun, RunsDownOneStepAFrame) {
    Dummy d(2.5f);
    d.hit(10);
    // 10 health at 2.5 a frame: a step at the hit, three more on the next frames, then the
    // frame that sees it caught up.
    EXPECT_EQ(d.delayed.value(), 97.5f);
    d.e.frame(kFrame);
    EXPECT_EQ(d.delayed.value(), 95);
    EXPECT_EQ(d.runOut(), 3);
    EXPECT_EQ(d.delayed.value(), 90);
}

TEST(SpriteHealthRun, WithoutARunDownTheRunNeverEndsAndTheNumberKeepsAdding) {
    Dummy d(0);
    d.hit(10);
    d.run(10);
    EXPECT_TRUE(d.sprite.inDelayNow());
    EXPECT_EQ(d.delayed.value(), 100);
    EXPECT_EQ(d.counter.text(), "10");
    d.hit(15);
    d.run(10);
    EXPECT_EQ(d.counter.text(), "25");
}

TEST(SpriteHealthRun, APauseStopsTheClearingButNotTheRunDown) {
    Dummy d;
    d.e.setTimeScale(0);
    d.hit(20);
    EXPECT_EQ(d.runOut(), 20);  // frames still count while the game is paused
    EXPECT_EQ(d.delayed.value(), 80);
    d.run(5);
    EXPECT_EQ(d.counter.text(), "20");
    d.e.setTimeScale(1);
    d.run(1.6);
    EXPECT_EQ(d.counter.text(), "");
}

TEST(SpriteHealthRun, ANewRunIsNeverBlankedByTheLastRunsClear) {
    Dummy d(0.1f);
    d.hit(5);
    ASSERT_GT(d.runOut(), 0);
    d.run(1.0);  // the first run's number waits to be cleared
    EXPECT_EQ(d.counter.text(), "05");
    d.hit(8);  // a new run: counted from 0
    EXPECT_EQ(d.counter.text(), "08");
    d.run(0.7);  // past the first run's clearing time; the new run is still running down
    EXPECT_TRUE(d.sprite.inDelayNow());
    EXPECT_EQ(d.counter.text(), "08");
    ASSERT_GT(d.runOut(), 0);
    d.run(1.45);
    EXPECT_EQ(d.counter.text(), "08");  // its own 1.5 s after its own end
    d.run(0.1);
    EXPECT_EQ(d.counter.text(), "");
}

TEST(SpriteHealthCharacter, TheHealthBarFollowsTheCharacterAndGoesWhenItDies) {
    Dummy d;
    d.character.health = 64;  // a figure whose hits never call Damage
    d.e.frame(kFrame);
    EXPECT_EQ(d.health.value(), 64);
    EXPECT_EQ(d.delayed.value(), 100);
    EXPECT_EQ(d.counter.text(), "");
    d.character.health = 0;
    d.e.frame(kFrame);
    EXPECT_EQ(d.e.find("Bar"), nullptr);
    EXPECT_NE(d.e.find("Dummy"), nullptr);
}

TEST(SpriteHealthCharacter, ACharacterThatDisappearsTakesItsBarAlong) {
    Dummy d;
    d.character.removeSelf();
    d.e.frame(kFrame);
    d.e.frame(kFrame);
    EXPECT_EQ(d.e.find("Bar"), nullptr);
}

TEST(SpriteHealthLook, TurnsItsFrontToTheMainCamera) {
    Dummy d;
    for (Vec3 at : {Vec3{0, 1.5f, -5}, Vec3{4, 3, 0}, Vec3{-3, 2, 6}}) {
        d.cam.setPosition(at);
        d.body.setRotation(Quat::euler(0, 37, 0));  // the character's own turn does not matter
        d.e.frame(kFrame);
        const Vec3 want = (at - d.bar.position()).normalized();
        EXPECT_LT((d.bar.forward() - want).length(), 1e-4f) << at.x << " " << at.z;
        EXPECT_GT(d.bar.up().y, 0);
    }
}

TEST(SpriteHealthFailure, AMissingSliderOrLabelRemovesTheBarsComponent) {
    for (int missing = 0; missing < 3; ++missing) {
        Dummy d;
        if (missing == 0) d.sprite.healthSlider = {};
        if (missing == 1) d.sprite.damageCounter = {};
        if (missing == 2) d.sprite.damageDelay = {};
        d.hit(10);
        d.e.frame(kFrame);
        d.e.frame(kFrame);
        EXPECT_EQ(d.bar.get<SpriteHealth>(), nullptr) << missing;
        EXPECT_NE(d.e.find("Bar"), nullptr) << missing;
    }
}

}  // namespace
}  // namespace aisle
