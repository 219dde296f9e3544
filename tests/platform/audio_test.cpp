// The Audio subsystem without a device: the global volume, the named sounds and what reaches an
// output once one is plugged in.
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/app_events.h"
#include "platform/audio.h"
#include "platform/engine.h"

namespace aisle {
namespace {

class FakeOutput : public AudioOutput {
  public:
    explicit FakeOutput(std::vector<std::string>& log) : log_(log) {}
    void setVolume(float v) override { log_.push_back("volume " + std::to_string(v)); }
    void play(std::string_view n) override { log_.push_back("play " + std::string(n)); }
    void startLoop(std::string_view n) override { log_.push_back("loop " + std::string(n)); }
    void stopLoop(std::string_view n) override { log_.push_back("stop " + std::string(n)); }

  private:
    std::vector<std::string>& log_;
};

class AudioTest : public ::testing::Test {
  protected:
    AudioTest() : audio(e.addSubsystem<Audio>(e)) { e.trace().setOutput(&trace); }
    std::vector<std::string> lines(const std::string& ev) const {
        std::vector<std::string> out;
        std::istringstream in(trace.str());
        for (std::string l; std::getline(in, l);)
            if (l.find("\"ev\":\"" + ev + "\"") != std::string::npos) out.push_back(l);
        return out;
    }
    std::ostringstream trace;
    Engine e;
    Audio& audio;
    std::vector<std::string> calls;
};

TEST_F(AudioTest, VolumeIsClampedAndTracedEveryTimeItIsSet) {
    EXPECT_EQ(audio.volume(), 1);
    const struct {
        float in, kept;
    } cases[] = {{0, 0}, {1, 1}, {1, 1}, {0.5f, 0.5f}, {-2, 0}, {7, 1}, {std::nanf(""), 0}};
    for (const auto& c : cases) {
        audio.setVolume(c.in);
        EXPECT_EQ(audio.volume(), c.kept) << c.in;
    }
    const auto traced = lines("volume");
    ASSERT_EQ(traced.size(), std::size(cases));  // the same value twice is traced twice
    EXPECT_NE(traced[3].find("\"value\":0.5"), std::string::npos) << traced[3];
}

TEST_F(AudioTest, EveryNamedSoundPlaysAndATypoIsCaughtHeadlessToo) {
    for (std::string_view name : soundNames()) {
        EXPECT_TRUE(isSoundName(name));
        EXPECT_NO_THROW(audio.play(name));
    }
    EXPECT_EQ(lines("sound").size(), soundNames().size());
    EXPECT_THROW(audio.play("serve_right"), std::logic_error);
    EXPECT_THROW(audio.startLoop("hum"), std::logic_error);
    EXPECT_FALSE(audio.hasOutput());
}

TEST_F(AudioTest, AnOutputGetsTheVolumeAndTheLoopThatWereSetBeforeIt) {
    audio.setVolume(0);
    audio.startLoop(sounds::CabinHum);
    audio.startLoop(sounds::CabinHum);  // still one loop
    EXPECT_TRUE(audio.looping(sounds::CabinHum));
    audio.setOutput(std::make_unique<FakeOutput>(calls));
    audio.play(sounds::ServeRight);
    audio.setVolume(1);
    audio.stopLoop(sounds::CabinHum);
    audio.stopLoop(sounds::CabinHum);  // not looping any more: nothing to stop
    EXPECT_EQ(calls,
              (std::vector<std::string>{"volume 0.000000", "loop cabin-hum", "play serve-right",
                                        "volume 1.000000", "stop cabin-hum"}));
    audio.startLoop(sounds::CabinHum);
    audio.setOutput(nullptr);  // the device goes: its loop is stopped first
    EXPECT_EQ(calls.back(), "stop cabin-hum");
    EXPECT_TRUE(audio.looping(sounds::CabinHum));
}

TEST_F(AudioTest, TheBackgroundLoopEndsWithItsScene) {
    e.registerScene("Cabin", [](Engine& en) {
        en.createObject("Cabin");
        en.subsystem<Audio>()->startLoop(sounds::CabinHum);
    });
    e.registerScene("Menu", [](Engine& en) { en.createObject("Menu"); });
    audio.setOutput(std::make_unique<FakeOutput>(calls));
    e.startWith("Cabin");
    e.frame(1.0 / 60);
    EXPECT_TRUE(audio.looping(sounds::CabinHum));
    e.loadScene("Menu");
    e.frame(1.0 / 60);
    EXPECT_FALSE(audio.looping(sounds::CabinHum));
    EXPECT_EQ(calls.back(), "stop cabin-hum");
    e.loadScene("Cabin");  // its builder starts it again: that one stays
    e.frame(1.0 / 60);
    EXPECT_TRUE(audio.looping(sounds::CabinHum));
    EXPECT_EQ(calls.back(), "loop cabin-hum");
}

// Answers "applicationPause" like a level's controller would.
class Pauser : public Component {
  public:
    static void bind(Ops<Pauser>& ops) { ops.add("applicationPause", &Pauser::applicationPause); }
    void applicationPause(bool paused) { heard.push_back(paused); }
    std::vector<bool> heard;
};

TEST(ApplicationPause, ReachesEveryShownObjectOnceAndIsTraced) {
    std::ostringstream trace;
    Engine e;
    e.trace().setOutput(&trace);
    e.registerType<Pauser>("Pauser");
    SceneObject& root = e.createObject("Level");
    auto& onRoot = root.add<Pauser>();
    auto& onChild = e.createObject("Panel", &root).add<Pauser>();
    SceneObject& hidden = e.createObject("Hidden", &root);
    auto& onHidden = hidden.add<Pauser>();
    hidden.setActive(false);
    e.frame(1.0 / 60);

    applicationPaused(e, true);
    applicationPaused(e, false);
    EXPECT_EQ(onRoot.heard, (std::vector<bool>{true, false}));
    EXPECT_EQ(onChild.heard, (std::vector<bool>{true, false}));
    EXPECT_TRUE(onHidden.heard.empty());
    EXPECT_NE(trace.str().find("\"ev\":\"focus\",\"paused\":true"), std::string::npos)
        << trace.str();
}

}  // namespace
}  // namespace aisle
