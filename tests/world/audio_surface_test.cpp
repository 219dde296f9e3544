// A step on a surface: the sound object at the foot that plays once and goes when silent (not
// before), the group it goes through, the particle copy told "StepMark", nothing at all without
// clips, and one shuffle per surface shared by every foot on it.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/audio/audio_source.h"
#include "platform/engine.h"
#include "world/audio_surface.h"
#include "world/register_types.h"

namespace aisle {
namespace {

constexpr double kFrame = 1.0 / 60;

// Stands in for a step mark placer: remembers the foot each "StepMark" named.
class MarkProbe : public Component {
  public:
    static void bind(Ops<MarkProbe>& ops) { ops.add("StepMark", &MarkProbe::StepMark); }
    void StepMark(ObjectRef foot) { feet.push_back(foot); }
    std::vector<ObjectRef> feet;
};

class SurfaceTest : public ::testing::Test {
  protected:
    SurfaceTest() {
        e.trace().setOutput(&trace);
        world::registerTypes(e);
        e.registerType<MarkProbe>("MarkProbe");
        // Clips 0.1, 0.2, 0.3 and 0.4 s long.
        for (int i = 1; i <= 4; ++i)
            e.assets().sounds.add("clip" + std::to_string(i),
                                  SoundRecipe::chime({{0, 0.1 * i, 300, 300, 0.5, 0}}));
        footsteps = audio.addGroup("Footsteps");
        left.setPosition({1, 0, 2});
        left.setRotation(Quat::euler(0, 30, 0));
        right.setPosition({1.3f, 0, 2});
        e.frame(kFrame);
    }
    std::shared_ptr<AudioSurface> surface(std::vector<std::string> clips) {
        auto s = std::make_shared<AudioSurface>();
        s->name = "Carpet";
        s->audioClips = std::move(clips);
        return s;
    }
    std::vector<SceneObject*> soundObjects() const {
        std::vector<SceneObject*> out;
        e.forEachObject([&](SceneObject& o) {
            if (o.name() == "audioObject" && !o.destroyPending()) out.push_back(&o);
        });
        return out;
    }
    std::ostringstream trace;
    Engine e;
    Audio& audio = e.addSubsystem<Audio>(e);
    MixerGroupId footsteps;
    SceneObject& left = e.createObject("LeftFoot");
    SceneObject& right = e.createObject("RightFoot");
};

TEST_F(SurfaceTest, AStepPlaysOnceAtTheFootAndItsObjectGoesInTheFirstSilentFrame) {
    auto carpet = surface({"clip3"});  // 0.3 s
    carpet->audioMixerGroup = footsteps;
    EXPECT_EQ(carpet->PlayRandomClip(FootStepObject(left.ref(), "Carpet_Blue")), "clip3");
    const auto made = soundObjects();
    ASSERT_EQ(made.size(), 1u);
    const SceneObject& sound = *made[0];
    EXPECT_EQ(sound.position(), left.position());
    ASSERT_NE(sound.get<AudioSurfaceControl>(), nullptr);
    const AudioSource* source = sound.get<AudioSource>();
    ASSERT_NE(source, nullptr);  // the control brought it
    EXPECT_EQ(source->outputAudioMixerGroup, footsteps);
    EXPECT_TRUE(source->clip.empty());  // played once, not made its clip
    EXPECT_EQ(audio.playCount("clip3"), 1u);
    EXPECT_NE(trace.str().find(R"("ev":"sound","clip":0,"name":"clip3","surface":"Carpet")"),
              std::string::npos)
        << trace.str();
    const ObjectRef ref = sound.ref();
    const double started = e.time().time;
    double gone = -1;
    for (int i = 0; i < 60 && gone < 0; ++i) {
        e.frame(kFrame);
        if (!ref) gone = e.time().time - started;
    }
    // Not before the clip has ended, and in the first frame that finds it silent.
    EXPECT_GE(gone, 0.3 - 1e-6);
    EXPECT_LE(gone, 0.3 + kFrame + 1e-6);
    EXPECT_EQ(audio.playCount("clip3"), 1u);
}

TEST_F(SurfaceTest, AControlThatNeverPlayedStaysAndThePauseKeepsAPlayingOne) {
    SceneObject& idle = e.createObject("Idle");
    idle.add<AudioSurfaceControl>();
    EXPECT_NE(idle.get<AudioSource>(), nullptr);
    surface({"clip1"})->PlayRandomClip(FootStepObject(left.ref(), ""));
    const ObjectRef playing = soundObjects().at(0)->ref();
    e.setTimeScale(0);
    for (int i = 0; i < 120; ++i) e.frame(kFrame);
    EXPECT_TRUE(playing);
    e.setTimeScale(1);
    for (int i = 0; i < 120; ++i) e.frame(kFrame);
    EXPECT_FALSE(playing);
    EXPECT_NE(e.find("Idle"), nullptr);
}

TEST_F(SurfaceTest, WithoutClipsNothingIsMadeAndTheTemplateGoesToTheFootWithStepMark) {
    int copies = 0;
    auto marked = surface({});
    marked->particleObject = [&](Engine& en) -> SceneObject& {
        ++copies;
        SceneObject& o = en.createObject("Dust");
        o.add<MarkProbe>();
        return o;
    };
    EXPECT_TRUE(marked->PlayRandomClip(FootStepObject(left.ref(), "x")).empty());
    EXPECT_TRUE(soundObjects().empty());
    EXPECT_EQ(copies, 0);  // no clips: not even the template
    marked->audioClips = {"clip1"};
    marked->PlayRandomClip(FootStepObject(left.ref(), "x"));
    ASSERT_EQ(copies, 1);
    SceneObject* dust = e.find("Dust");
    ASSERT_NE(dust, nullptr);
    EXPECT_EQ(dust->position(), left.position());
    EXPECT_EQ(dust->rotation(), left.rotation());
    ASSERT_EQ(dust->get<MarkProbe>()->feet.size(), 1u);
    EXPECT_EQ(dust->get<MarkProbe>()->feet[0].get(), &left);
    // A template without a receiver ignores the message.
    marked->particleObject = [](Engine& en) -> SceneObject& { return en.createObject("Plain"); };
    EXPECT_NO_THROW(marked->PlayRandomClip(FootStepObject(right.ref(), "x")));
    // No group: the engine's default route.
    EXPECT_FALSE(soundObjects().back()->get<AudioSource>()->outputAudioMixerGroup);
}

// The clips a run of steps plays, by their place in the surface's list.
std::vector<int> placesOf(const std::vector<std::string>& clips, const AudioSurface& s) {
    std::vector<int> out;
    for (const std::string& c : clips)
        out.push_back(
            int(std::find(s.audioClips.begin(), s.audioClips.end(), c) - s.audioClips.begin()));
    return out;
}

// Every `len` draws from the start of a run give each index once; no index twice in a row.
// (Two clips may repeat at a pass boundary, once in 1024.)
void expectPasses(const std::vector<int>& seq, int len, const char* what) {
    for (std::size_t at = 0; at + std::size_t(len) <= seq.size(); at += std::size_t(len)) {
        const std::set<int> pass(seq.begin() + long(at), seq.begin() + long(at) + len);
        EXPECT_EQ(pass.size(), std::size_t(len)) << what << ", pass at " << at;
    }
    if (len <= 2) return;
    for (std::size_t i = 1; i < seq.size(); ++i) EXPECT_NE(seq[i], seq[i - 1]) << what << " " << i;
}

TEST_F(SurfaceTest, EachSurfaceHasItsOwnSequenceAndBothFeetShareIt) {
    auto carpet = surface({"clip1", "clip2", "clip3"});
    auto metal = surface({"clip4", "clip1"});
    auto one = surface({"clip2"});
    std::vector<std::string> onCarpet, onMetal, onOne;
    for (int step = 0; step < 60; ++step) {
        // The feet take turns on the carpet; the metal and the one-clip floor are stepped on in
        // between, drawing from the same engine's random numbers.
        SceneObject& foot = step % 2 ? right : left;
        onCarpet.emplace_back(carpet->PlayRandomClip(FootStepObject(foot.ref(), "")));
        onMetal.emplace_back(metal->PlayRandomClip(FootStepObject(foot.ref(), "")));
        if (step % 3 == 0) onOne.emplace_back(one->PlayRandomClip(FootStepObject(foot.ref(), "")));
    }
    expectPasses(placesOf(onCarpet, *carpet), 3, "carpet, both feet");
    expectPasses(placesOf(onMetal, *metal), 2, "metal");
    EXPECT_EQ(std::count(onOne.begin(), onOne.end(), "clip2"), long(onOne.size()));
}

}  // namespace
}  // namespace aisle
