// The same inputs and seed give a byte-identical trace, run after run, also where the game
// meets a worker thread (the app-analytics check at start-up). The runs go side by side: the
// load they put on the machine is what used to let the worker fall behind.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/executable.h"

namespace aisle {
namespace {

namespace fs = std::filesystem;
using apptest::Program;
using apptest::readFile;
using apptest::TempDir;

// Runs the executable `times` times at once with these flags (each with its own data directory
// and trace) and returns the traces.
std::vector<std::string> traces(const std::vector<std::string>& flags, int times,
                                const fs::path& dir) {
    std::vector<std::unique_ptr<Program>> runs;
    for (int i = 0; i < times; ++i) {
        const fs::path mine = dir / std::to_string(i);
        fs::create_directories(mine);
        std::vector<std::string> args{AISLE_SERVICE_EXE,
                                      "--headless",
                                      "--quiet",
                                      "--data-dir",
                                      (mine / "data").string(),
                                      "--trace",
                                      (mine / "trace.jsonl").string()};
        args.insert(args.end(), flags.begin(), flags.end());
        runs.push_back(std::make_unique<Program>(args, mine));
    }
    std::vector<std::string> out;
    for (int i = 0; i < times; ++i) {
        const auto run = runs[static_cast<std::size_t>(i)]->wait(std::chrono::seconds(90));
        EXPECT_EQ(run.status, 0) << "run " << i << ": " << run.err;
        out.push_back(readFile(dir / std::to_string(i) / "trace.jsonl"));
    }
    return out;
}

void expectAllEqual(const std::vector<std::string>& traces) {
    ASSERT_FALSE(traces.empty());
    EXPECT_FALSE(traces[0].empty());
    int differing = 0;
    for (std::size_t i = 1; i < traces.size(); ++i) differing += traces[i] != traces[0];
    EXPECT_EQ(differing, 0) << "of " << traces.size() << " runs";
}

TEST(RepeatRuns, PlayPressedTheMomentTheMenuShowsTracesTheSameEveryTime) {
    TempDir dir;
    const auto seen =
        traces({"--scenario", std::string(AISLE_TESTS_DIR) + "/scenarios/flow/early_play.scn"}, 20,
               dir.path);
    expectAllEqual(seen);
    // And the press reached the app-analytics service, not only the game's.
    EXPECT_NE(seen[0].find("\"ev\":\"analytics\",\"name\":\"level_selection_opened\",\"param\":"
                           "\"play\",\"service\":\"app\""),
              std::string::npos);
}

TEST(RepeatRuns, TheAutoplayTracesTheSameEveryTime) {
    TempDir dir;
    expectAllEqual(traces({"--autoplay", "--seed", "7"}, 3, dir.path));
}

// The training ground's autoplay ends well (exit 0, checked by traces()), fights the same fight
// from the same seed, and what it says it did is in the trace.
TEST(RepeatRuns, TheTrainingGroundAutoplayFightsTheSameFightEveryTime) {
    TempDir dir;
    const auto seen = traces({"--start-scene", "Training", "--autoplay"}, 2, dir.path);
    expectAllEqual(seen);
    for (
        const char* event :
        {R"("ev":"equip","item":"Player/Hips/Spine/Chest/RightUpperArm/RightLowerArm/RightHand/handler@sword/Sword")",
         R"("ev":"damage","from":"Player","to":"Dummy1","value":7)",
         R"("ev":"damage","from":"Player","to":"Dummy1","value":17)",
         R"("from":"Opponent2","result":"blocked")", R"("ev":"ragdoll","on":true,"path":"Player")",
         R"("ev":"ragdoll","on":false,"path":"Player")"})
        EXPECT_NE(seen[0].find(event), std::string::npos) << event;
}

}  // namespace
}  // namespace aisle
