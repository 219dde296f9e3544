/*
 * Runs the game in a window, from building the engine to the exit status. runWindowed prepares the
 * autoplay script if asked, starts the first scene, copies the options into the window's settings
 * and hands over a hook that polls the script. aisle_run_windowed is the C entry in front of it,
 * which compares the size of Options before using them.
 */
#include "app/run_window.h"

#include <cstddef>
#include <cstdlib>
#include <iostream>
#include <memory>

#include "app/autoplay.h"
#include "app/page_hooks.h"
#include "app/run.h"
#include "app/scenario.h"
#include "platform/engine.h"
#include "platform/sdl/injected_input.h"
#include "platform/sdl/window.h"

namespace aisle::app {

// Returns 1 when the engine cannot be made or the trace fails, 2 for an unknown first scene, and
// otherwise the window loop's own status.
int runWindowed(const Options& o) {
    // The autoplay plays in the window as it does headless, one step before each frame. The
    // frames hold it themselves: in the browser this function is left before the first frame.
    struct Autoplay {
        StepRegistry steps;
        std::unique_ptr<ScenarioPlayer> player;
    };
    auto autoplay = std::make_shared<Autoplay>();
    if (o.autoplay) {
        registerSteps(autoplay->steps);
        autoplay->player = std::make_unique<ScenarioPlayer>(autoplay->steps, "autoplay",
                                                            autoplayScriptFor(o.startScene));
    }
    auto engine = makeEngine(o, std::cerr, true);
    if (!engine) return 1;
    if (!startFirstScene(*engine, o, std::cerr)) return 2;
#ifdef __EMSCRIPTEN__
    exposeToPage(*engine);
#endif
    sdl::WindowOptions w;
    w.width = o.screenWidth;
    w.height = o.screenHeight;
    w.minWidth = kMinScreenWidth;
    w.minHeight = kMinScreenHeight;
    w.screenshotPath = o.screenshotPath;
    w.screenshotAt = o.screenshotAt.value_or(0);
    w.frames = o.frames;
    w.seconds = o.seconds;
    // A variable that is set but empty counts as not set.
    if (const char* file = std::getenv(sdl::kTestInputVariable); file && *file) w.testInput = file;
    // Gives a status once the run is decided: 1 for a failed trace or step, 0 at the script's end.
    // Without --autoplay the player is null and the trace check is all that happens here.
    w.beforeFrame = [autoplay](Engine& e) -> std::optional<int> {
        if (e.trace().outputFailed()) return 1;
        ScenarioPlayer* player = autoplay->player.get();
        if (!player) return std::nullopt;
        const StepOutcome out = player->poll(e);
        if (out.kind == StepOutcome::Done) {
            std::cout << "autoplay: everything went as expected (" << e.time().unscaledTime
                      << " s of game time)\n";
            return 0;
        }
        if (out.kind != StepOutcome::Failed) return std::nullopt;
        std::cerr << "autoplay failed at " << player->currentStep()
                  << "\n  expected: " << out.expected << "\n  seen:     " << out.seen << '\n';
        return 1;
    };
    const int status = sdl::runWindow(*engine, w, std::cerr);
    // The trace may go to stdout, so it is flushed before asking whether writing failed. A failed
    // trace turns even a status of 0 into 1.
    std::cout.flush();
    if (!traceWritten(*engine, o, std::cerr)) return 1;
    return status;
}

}  // namespace aisle::app

// The window module's one entry point, looked up by name when a run opens the window.
extern "C" __attribute__((visibility("default"))) int aisle_run_windowed(
    const aisle::app::Options* options, std::size_t optionsSize) {
    // The struct crosses the module boundary as raw memory, so a different size means its fields
    // would be read from the wrong places.
    if (options == nullptr || optionsSize != sizeof(aisle::app::Options)) {
        std::cerr << "aisle-service: the window module was built from another version of the "
                     "game; build both again (or use --headless)\n";
        return 1;
    }
    return aisle::app::runWindowed(*options);
}
