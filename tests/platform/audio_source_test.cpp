// Sounds on objects: mixer groups under the global volume, where a positional sound is heard
// from, and an audio source's clip, one-shots, is-playing in game time and routing.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/audio/audio_source.h"
#include "platform/engine.h"
#include "platform/render.h"

namespace aisle {
namespace {

constexpr double kFrame = 1.0 / 60;

// Keeps what reaches the device, as plain records.
struct Heard {
    std::vector<Voice> played;
    std::vector<std::string> names;  // the played voices' names (a Voice's view dies with it)
    std::vector<std::pair<VoiceId, MixPosition>> moves;
    std::vector<VoiceId> stopped;
    std::vector<bool> pauses;
    std::vector<std::pair<int, float>> groupVolumes;
    float volume = -1;
};

class RecordingOutput : public AudioOutput {
  public:
    explicit RecordingOutput(Heard& h) : h_(h) {}
    void setVolume(float v) override { h_.volume = v; }
    void setGroupVolume(MixerGroupId g, float v) override {
        h_.groupVolumes.push_back({g.index, v});
    }
    void play(const Voice& v) override {
        h_.played.push_back(v);
        h_.names.emplace_back(v.name);
    }
    void startLoop(std::string_view, MixerGroupId) override {}
    void stopLoop(std::string_view) override {}
    void moveVoice(VoiceId v, MixPosition p) override { h_.moves.push_back({v, p}); }
    void stopVoice(VoiceId v) override { h_.stopped.push_back(v); }
    void pauseGameVoices(bool paused) override { h_.pauses.push_back(paused); }

  private:
    Heard& h_;
};

class SourceTest : public ::testing::Test {
  protected:
    SourceTest() {
        e.trace().setOutput(&trace);
        // A 0.25-s knock and a 0.5-s bell.
        e.assets().sounds.add("knock", SoundRecipe::chime({{0, 0.25, 200, 200, 0.5, 0}}));
        e.assets().sounds.add(
            "bell", SoundRecipe::chime({{0, 0.1, 900, 900, 0.5, 0}, {0.2, 0.3, 900, 880, 0.5, 0}}));
        effects = audio.addGroup("Effects");
        steps = audio.addGroup("Footsteps");
        audio.setDefaultGroup(effects);
        audio.setOutput(std::make_unique<RecordingOutput>(heard));
        camera.add<Camera>();
        e.frame(kFrame);  // the first frame runs at 0
    }
    // Frames of 1/60 s until `seconds` of game time have passed.
    void run(double seconds) {
        for (int i = 0; i < int(seconds / kFrame + 0.5); ++i) e.frame(kFrame);
    }
    std::ostringstream trace;
    Engine e;
    Audio& audio = e.addSubsystem<Audio>(e);
    MixerGroupId effects, steps;
    Heard heard;
    SceneObject& camera = e.createObject("Camera");  // at the origin, looking along +Z
    SceneObject& speaker = e.createObject("Speaker");
};

TEST_F(SourceTest, GroupVolumesSitUnderTheGlobalVolume) {
    EXPECT_EQ(audio.group("Footsteps"), steps);
    EXPECT_EQ(audio.addGroup("Footsteps"), steps);  // the same name, the same group
    EXPECT_THROW(audio.group("footsteps"), std::logic_error);
    EXPECT_THROW(audio.groupVolume(MixerGroupId{7}), std::logic_error);
    // The menu's switch is the global volume: a group keeps its own level through off and on.
    const struct {
        float global, group, loudness;
    } cases[] = {
        {1, 1, 1},           {1, 0.5f, 0.5f}, {0, 0.5f, 0}, {1, 0.5f, 0.5f},
        {0.5f, 0.5f, 0.25f}, {1, 3, 1},  // clamped: a group never goes above the global volume
        {1, -1, 0}};
    for (const auto& c : cases) {
        audio.setVolume(c.global);
        audio.setGroupVolume(steps, c.group);
        EXPECT_FLOAT_EQ(audio.loudness(steps), c.loudness) << c.global << " " << c.group;
        EXPECT_FLOAT_EQ(audio.loudness(effects), c.global);
        EXPECT_FLOAT_EQ(heard.volume, c.global);
        EXPECT_EQ(heard.groupVolumes.back().first, steps.index);
    }
    EXPECT_FLOAT_EQ(audio.loudness({}), audio.volume());
    EXPECT_NE(trace.str().find(R"("ev":"volume","group":"Footsteps","value":0.5)"),
              std::string::npos)
        << trace.str();
    // A new device hears every group's level.
    Heard again;
    audio.setOutput(std::make_unique<RecordingOutput>(again));
    EXPECT_EQ(again.groupVolumes,
              (std::vector<std::pair<int, float>>{{effects.index, 1}, {steps.index, 0}}));
}

TEST_F(SourceTest, EachSoundGoesThroughItsGroupOrTheDefault) {
    auto& routed = speaker.add<AudioSource>();
    routed.clip = "knock";
    routed.outputAudioMixerGroup = steps;
    routed.play();
    auto& plain = e.createObject("Plain").add<AudioSource>();
    plain.playOneShot("bell");
    audio.play("bell");  // the interface's sounds
    ASSERT_EQ(heard.played.size(), 3u);
    EXPECT_EQ(heard.played[0].group, steps);
    EXPECT_EQ(heard.played[1].group, effects);
    EXPECT_EQ(heard.played[2].group, effects);
    // Sounds of the scene keep game time, the interface's do not.
    EXPECT_TRUE(heard.played[0].gameTime);
    EXPECT_FALSE(heard.played[2].gameTime);
    EXPECT_FALSE(heard.played[2].position.has_value());
    EXPECT_EQ(audio.playCount("bell"), 2u);
    routed.outputAudioMixerGroup = MixerGroupId{9};  // not this engine's
    EXPECT_THROW(routed.play(), std::logic_error);
}

TEST(MixPosition, AngleAndDistanceFromTheListener) {
    const Quat ahead = Quat::identity();             // looking along +Z
    const Quat turnedRight = Quat::euler(0, 90, 0);  // looking along +X
    const struct {
        const char* what;
        Vec3 ear;
        Quat facing;
        Vec3 at;
        int angle, distance;
    } cases[] = {
        {"ahead, within the near distance", {}, ahead, {0, 0, 1}, 0, 0},
        {"on the right", {}, ahead, {5, 0, 0}, 90, 35},
        {"behind", {}, ahead, {0, 0, -5}, 180, 35},
        {"on the left", {}, ahead, {-5, 0, 0}, 270, 35},
        {"ahead and to the right", {}, ahead, {3, 0, 3}, 45, 29},
        {"turned: what was on the right is ahead", {}, turnedRight, {5, 0, 0}, 0, 35},
        {"turned: what was ahead is on the left", {}, turnedRight, {0, 0, 5}, 270, 35},
        {"the listener elsewhere", {10, 0, 10}, ahead, {10, 0, 20}, 0, 79},
        {"above counts in the distance only", {}, ahead, {0, 16, 0}, 0, 132},
        {"halfway", {}, ahead, {0, 0, 15.5f}, 0, 128},
        {"at the far distance", {}, ahead, {0, 0, 30}, 0, 255},
        {"beyond it", {}, ahead, {0, 0, 300}, 0, 255},
    };
    for (const auto& c : cases) {
        const MixPosition p = mixPosition(c.ear, c.facing, c.at, 1, 30);
        EXPECT_EQ(p.angle, c.angle) << c.what;
        EXPECT_EQ(p.distance, c.distance) << c.what;
    }
    // No range to fade over: loud within, silent beyond.
    EXPECT_EQ(mixPosition({}, ahead, {0, 0, 2}, 2, 2).distance, 0);
    EXPECT_EQ(mixPosition({}, ahead, {0, 0, 2.5f}, 2, 2).distance, 255);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(mixPosition({}, ahead, {nan, 0, 0}, 1, 30).distance, 255);
}

TEST_F(SourceTest, PlaysForItsClipsLengthInGameTimeAndThePauseHoldsIt) {
    auto& source = speaker.add<AudioSource>();
    source.clip = "bell";  // 0.5 s
    EXPECT_FALSE(source.isPlaying());
    source.play();
    run(0.3);
    EXPECT_TRUE(source.isPlaying());
    e.setTimeScale(0);
    run(2);  // paused: no game time passes, on the device the scene's sounds hold
    EXPECT_TRUE(source.isPlaying());
    EXPECT_EQ(heard.pauses, (std::vector<bool>{true}));
    e.setTimeScale(1);
    run(0.1);
    EXPECT_TRUE(source.isPlaying());
    EXPECT_EQ(heard.pauses, (std::vector<bool>{true, false}));
    run(0.15);
    EXPECT_FALSE(source.isPlaying());
    // A loop plays until it is stopped.
    source.loop = true;
    source.play();
    run(3);
    EXPECT_TRUE(source.isPlaying());
    source.stop();
    EXPECT_FALSE(source.isPlaying());
    EXPECT_EQ(heard.stopped.back(), heard.played.back().id);
    EXPECT_NE(trace.str().find(R"("ev":"sound","loop":true,"name":"bell")"), std::string::npos);
}

TEST_F(SourceTest, AOneShotLeavesTheOwnClipAsItIs) {
    auto& source = speaker.add<AudioSource>();
    source.clip = "bell";
    source.playOneShot("knock");
    EXPECT_EQ(source.clip, "bell");
    run(0.1);
    EXPECT_TRUE(source.isPlaying());
    run(0.2);
    EXPECT_FALSE(source.isPlaying());  // the knock is over; the bell never started
    source.play();
    source.playOneShot("knock");
    run(0.3);
    EXPECT_TRUE(source.isPlaying());  // the knock is over, the bell is not
    EXPECT_EQ(heard.names, (std::vector<std::string>{"knock", "bell", "knock"}));
    EXPECT_THROW(source.playOneShot("Knock"), std::logic_error);
    // Without the Audio subsystem the lengths still count.
    Engine bare;
    bare.assets().sounds.add("knock", SoundRecipe::chime({{0, 0.25, 200, 200, 0.5, 0}}));
    auto& quiet = bare.createObject("Quiet").add<AudioSource>();
    bare.frame(kFrame);
    quiet.playOneShot("knock");
    bare.frame(0.2);
    EXPECT_TRUE(quiet.isPlaying());
    bare.frame(0.1);
    EXPECT_FALSE(quiet.isPlaying());
}

TEST_F(SourceTest, APositionalSoundFollowsItsObjectAsTheCameraHearsIt) {
    speaker.setPosition({0, 0, 5});
    auto& source = speaker.add<AudioSource>();
    source.playOneShot("bell");
    ASSERT_EQ(heard.played.size(), 1u);
    ASSERT_TRUE(heard.played[0].position.has_value());
    EXPECT_EQ(*heard.played[0].position, (MixPosition{0, 35}));
    speaker.setPosition({5, 0, 0});
    e.frame(kFrame);
    ASSERT_FALSE(heard.moves.empty());
    EXPECT_EQ(heard.moves.back().first, heard.played[0].id);
    EXPECT_EQ(heard.moves.back().second, (MixPosition{90, 35}));
    camera.setRotation(Quat::euler(0, 90, 0));  // the camera turns to face it
    e.frame(kFrame);
    EXPECT_EQ(heard.moves.back().second, (MixPosition{0, 35}));
    run(0.6);  // over: no more moves
    const std::size_t moves = heard.moves.size();
    run(0.2);
    EXPECT_EQ(heard.moves.size(), moves);
    // Not positional: heard in the middle, never moved.
    source.positional = false;
    source.playOneShot("bell");
    EXPECT_FALSE(heard.played.back().position.has_value());
    run(0.2);
    EXPECT_EQ(heard.moves.size(), moves);
}

}  // namespace
}  // namespace aisle
