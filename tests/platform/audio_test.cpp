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

// What a test reads of a source's voice: its id, group, volume and where it is heard.
std::string voiceDetails(const Voice& v) {
    // Voices outside game time, such as those from Audio::play, add nothing here, so their log
    // entry is just the name, as in "play blip".
    if (!v.gameTime) return {};
    std::string out = " #" + std::to_string(v.id) + " g" + std::to_string(v.group.index) + " v" +
                      std::to_string(v.volume);
    if (v.position)
        out +=
            " at " + std::to_string(v.position->angle) + "/" + std::to_string(v.position->distance);
    return out;
}

// Turns each call into one line of text in a list the test owns, so a single comparison checks the
// calls, their arguments and their order across volume, loops and voices. Numbers go through
// std::to_string, which prints floats with six decimals: a volume of 0 reads "volume 0.000000".
class FakeOutput : public AudioOutput {
  public:
    explicit FakeOutput(std::vector<std::string>& log) : log_(log) {}
    void setVolume(float v) override { log_.push_back("volume " + std::to_string(v)); }
    void setGroupVolume(MixerGroupId g, float v) override {
        log_.push_back("group " + std::to_string(g.index) + " " + std::to_string(v));
    }
    void play(const Voice& v) override {
        log_.push_back("play " + std::string(v.name) + voiceDetails(v));
    }
    // The group is left out of the line, so these tests do not check a loop's routing.
    void startLoop(std::string_view n, MixerGroupId) override {
        log_.push_back("loop " + std::string(n));
    }
    void stopLoop(std::string_view n) override { log_.push_back("stop " + std::string(n)); }
    void moveVoice(VoiceId v, MixPosition p) override {
        log_.push_back("move " + std::to_string(v) + " " + std::to_string(p.angle) + "/" +
                       std::to_string(p.distance));
    }
    void stopVoice(VoiceId v) override { log_.push_back("halt " + std::to_string(v)); }
    void pauseGameVoices(bool paused) override { log_.push_back(paused ? "pause" : "resume"); }

  private:
    // A reference, because the output is handed over to Audio: the test still reads the calls
    // after the output has been replaced. The list must outlive the output.
    std::vector<std::string>& log_;
};

// The sounds a game would register; headless only their names matter.
constexpr std::string_view kBlip = "blip";
constexpr std::string_view kDrone = "drone";

// An engine with Audio and two registered sounds but no output; a test that wants one plugs in a
// FakeOutput writing to `calls`. `audio` is bound from `e` in the initializer list, so `e` has to
// stay declared before it.
class AudioTest : public ::testing::Test {
  protected:
    AudioTest() : audio(e.addSubsystem<Audio>(e)) {
        e.trace().setOutput(&trace);
        e.assets().sounds.add(std::string(kBlip), SoundRecipe::chime({{0, 0.1, 880, 880, 0.5, 0}}));
        e.assets().sounds.add(std::string(kDrone),
                              SoundRecipe::loop(Hum{4, {{55, 0.5, 0, 0}}, 0.16, 0.5}));
    }
    // Picks the trace lines of one event kind from everything written so far, so counts grow over
    // a test. The closing quote is part of the search: "sound" does not match a longer event name
    // that starts with it.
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
    // NaN must end as 0: it compares unequal even to itself, so a kept NaN would fail the check
    // below.
    const struct {
        float in, kept;
    } cases[] = {{0, 0}, {1, 1}, {1, 1}, {0.5f, 0.5f}, {-2, 0}, {7, 1}, {std::nanf(""), 0}};
    for (const auto& c : cases) {
        audio.setVolume(c.in);
        EXPECT_EQ(audio.volume(), c.kept) << c.in;
    }
    const auto traced = lines("volume");
    // Stops the test on a wrong count, because traced[3], the line for 0.5, is indexed next.
    ASSERT_EQ(traced.size(), std::size(cases));  // the same value twice is traced twice
    EXPECT_NE(traced[3].find("\"value\":0.5"), std::string::npos) << traced[3];
}

TEST_F(AudioTest, RegisteredSoundsPlayAndAnyOtherNameIsCaughtHeadlessToo) {
    audio.play(kBlip);
    audio.play(kBlip);
    // A sound a kit registers later plays and counts like the first ones.
    e.assets().sounds.add("late", SoundRecipe::chime({{0, 0.1, 440, 440, 0.5, 0}}));
    audio.play("late");
    EXPECT_EQ(lines("sound").size(), 3u);
    EXPECT_EQ(audio.playCount(kBlip), 2u);
    EXPECT_EQ(audio.playCount("late"), 1u);
    EXPECT_EQ(audio.playCount(kDrone), 0u);
    // Asking for the count of an unregistered name gives 0, while playing it throws.
    EXPECT_EQ(audio.playCount("nothing"), 0u);
    // Names match exactly: case, a trailing space and the empty name all count.
    for (std::string_view typo : {"Blip", "blip ", "", "nothing"}) {
        SCOPED_TRACE(std::string(typo));
        EXPECT_THROW(audio.play(typo), std::logic_error);
        EXPECT_THROW(audio.startLoop(typo), std::logic_error);
        EXPECT_THROW(playSound(e, typo), std::logic_error);
    }
    Engine bare;  // no Audio at all: the name is still checked
    bare.assets().sounds.add(std::string(kBlip), {});
    EXPECT_NO_THROW(playSound(bare, kBlip));
    // The drone is registered with `e` only; each engine has its own sounds.
    EXPECT_THROW(playSound(bare, kDrone), std::logic_error);
    // Still the two blips and "late": the refused names left no line in the trace.
    EXPECT_EQ(lines("sound").size(), 3u);
    EXPECT_FALSE(audio.hasOutput());
}

TEST_F(AudioTest, AnOutputGetsTheVolumeAndTheLoopThatWereSetBeforeIt) {
    audio.setVolume(0);
    audio.startLoop(kDrone);
    audio.startLoop(kDrone);  // still one loop
    EXPECT_TRUE(audio.looping(kDrone));
    audio.setOutput(std::make_unique<FakeOutput>(calls));
    audio.play(kBlip);
    audio.setVolume(1);
    audio.stopLoop(kDrone);
    audio.stopLoop(kDrone);  // not looping any more: nothing to stop
    // The volume set beforehand arrives first, then the loop, once despite two starts. A volume of
    // 0 does not keep the blip from the output.
    EXPECT_EQ(calls, (std::vector<std::string>{"volume 0.000000", "loop drone", "play blip",
                                               "volume 1.000000", "stop drone"}));
    audio.startLoop(kDrone);
    audio.setOutput(nullptr);  // the device goes: its loop is stopped first
    EXPECT_EQ(calls.back(), "stop drone");
    // The loop's state belongs to Audio, not to the device, so it survives the device's removal.
    EXPECT_TRUE(audio.looping(kDrone));
}

TEST_F(AudioTest, TheBackgroundLoopEndsWithItsScene) {
    e.registerScene("Cabin", [](Engine& en) {
        en.createObject("Cabin");
        en.subsystem<Audio>()->startLoop(kDrone);
    });
    e.registerScene("Menu", [](Engine& en) { en.createObject("Menu"); });
    audio.setOutput(std::make_unique<FakeOutput>(calls));
    e.startWith("Cabin");
    e.frame(1.0 / 60);
    EXPECT_TRUE(audio.looping(kDrone));
    e.loadScene("Menu");
    e.frame(1.0 / 60);
    EXPECT_FALSE(audio.looping(kDrone));
    EXPECT_EQ(calls.back(), "stop drone");
    // The old scene's loops have to end before the new builder runs; the other way round, the last
    // call would be "stop drone".
    e.loadScene("Cabin");  // its builder starts it again: that one stays
    e.frame(1.0 / 60);
    EXPECT_TRUE(audio.looping(kDrone));
    EXPECT_EQ(calls.back(), "loop drone");
}

// Answers "applicationPause" like a level's controller would.
class Pauser : public Component {
  public:
    // The handler is found by this name, not through an override, so the string must match what
    // applicationPaused sends.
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
    // Hidden only after its component was added, so the silence checked below comes from the
    // object being inactive.
    hidden.setActive(false);
    e.frame(1.0 / 60);

    applicationPaused(e, true);
    applicationPaused(e, false);
    // Exactly one entry per call, in call order: the child is not reached a second time through
    // its parent.
    EXPECT_EQ(onRoot.heard, (std::vector<bool>{true, false}));
    EXPECT_EQ(onChild.heard, (std::vector<bool>{true, false}));
    EXPECT_TRUE(onHidden.heard.empty());
    EXPECT_NE(trace.str().find("\"ev\":\"focus\",\"paused\":true"), std::string::npos)
        << trace.str();
}

}  // namespace
}  // namespace aisle
