// Any bytes as a scenario file played against the real game from the splash screen, headless,
// for at most a minute of game time: steps pass or fail, the game never crashes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>

#include "app/run.h"
#include "app/scenario.h"
#include "fuzz_input.h"
#include "platform/engine.h"
#include "platform/url_opener.h"

namespace {
constexpr int kMaxFrames = 3600;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The say step's story would drown the fuzzer's own output.
    std::cout.setstate(std::ios::badbit);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace aisle;
    using namespace aisle::app;
    static const StepRegistry* steps = [] {
        auto* r = new StepRegistry;  // lives for the fuzzer's process
        registerSteps(*r);
        return r;
    }();
    std::unique_ptr<ScenarioPlayer> player;
    try {
        player = std::make_unique<ScenarioPlayer>(*steps, "fuzz", fuzz::lines(data, size));
    } catch (const ScenarioError&) {
        return 0;
    }
    EngineConfig config;  // the store in memory, no files
    config.urlLauncher = std::make_unique<RefusingUrlLauncher>("fuzzing");
    Engine engine(std::move(config));
    const Options options;
    installGame(engine, options);
    if (!startFirstScene(engine, options, std::cerr)) abort();
    for (int frame = 0; frame < kMaxFrames && !engine.quitRequested(); ++frame) {
        if (player->poll(engine).kind != StepOutcome::Running) break;
        engine.frame(1.0 / 60.0);
    }
    return 0;
}
