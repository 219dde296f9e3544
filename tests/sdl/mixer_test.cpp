// The mixer on SDL's dummy device, as the window's sound settings reach it: the menu's sound
// switch is the master volume and leaves every group's level alone, groups set their channels'
// volume, and the pause holds the scene's sounds but not the interface's.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "content/assets.h"
#include "flow/main_menu.h"
#include "platform/audio.h"
#include "platform/audio/audio_source.h"
#include "platform/engine.h"
#include "platform/sdl/sdl_audio.h"
#include "world/world_sounds.h"

namespace aisle::sdl {
namespace {

class MixerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        content::registerAssets(e);
        std::string why;
        auto out = openMixerAudio(e.assets().sounds, why);
        if (!out) GTEST_SKIP() << "no dummy audio device: " << why;
        audio.setOutput(std::move(out));
        e.frame(1.0 / 60);
    }
    void TearDown() override { audio.setOutput(nullptr); }
    // The channels playing now, with their volumes.
    static std::vector<std::pair<int, int>> playing() {
        std::vector<std::pair<int, int>> out;
        for (int ch = 0; ch < Mix_AllocateChannels(-1); ++ch)
            if (Mix_Playing(ch)) out.push_back({ch, Mix_Volume(ch, -1)});
        return out;
    }
    Engine e;
    Audio& audio = e.addSubsystem<Audio>(e);
};

TEST_F(MixerTest, TheMenusSoundSwitchLeavesTheGroupsAlone) {
    const MixerGroupId steps = audio.group(mixer::Footsteps);
    audio.setGroupVolume(steps, 0.5f);
    SceneObject& walker = e.createObject("Walker");
    auto& feet = walker.add<AudioSource>();
    feet.clip = sounds::stepClips("metal")[0];
    feet.loop = true;  // keeps its channel busy however slow the machine
    feet.outputAudioMixerGroup = steps;
    feet.positional = false;
    feet.play();
    ASSERT_EQ(playing().size(), 1u);
    const int stepChannel = playing()[0].first;
    EXPECT_EQ(playing()[0].second, MIX_MAX_VOLUME / 2);

    auto& menu = e.createObject("Menu").add<MainMenu>();
    menu.SoundOff();
    EXPECT_EQ(Mix_MasterVolume(-1), 0);
    EXPECT_EQ(Mix_Volume(stepChannel, -1), MIX_MAX_VOLUME / 2);  // the group keeps its level
    menu.soundOn();
    EXPECT_EQ(Mix_MasterVolume(-1), MIX_MAX_VOLUME);
    EXPECT_EQ(Mix_Volume(stepChannel, -1), MIX_MAX_VOLUME / 2);
    EXPECT_FLOAT_EQ(audio.loudness(steps), 0.5f);

    // The interface's click goes through "Effects", at its own level.
    audio.setGroupVolume(audio.group(mixer::Effects), 0.25f);
    audio.play(sounds::Button);
    const auto now = playing();
    ASSERT_EQ(now.size(), 2u);
    for (const auto& [ch, volume] : now)
        EXPECT_EQ(volume, ch == stepChannel ? MIX_MAX_VOLUME / 2 : MIX_MAX_VOLUME / 4);

    // Paused, the step holds where it is; the click does not.
    e.setTimeScale(0);
    e.frame(1.0 / 60);
    for (const auto& [ch, volume] : now) EXPECT_EQ(Mix_Paused(ch) != 0, ch == stepChannel);
    e.setTimeScale(1);
    e.frame(1.0 / 60);
    EXPECT_FALSE(Mix_Paused(stepChannel));
    feet.stop();
    EXPECT_FALSE(Mix_Playing(stepChannel));
}

}  // namespace
}  // namespace aisle::sdl
