#pragma once
#include <iosfwd>
#include <memory>

#include "app/options.h"

namespace aisle {
class Engine;
}

namespace aisle::app {

class StepRegistry;

// The engine of a run: the stored settings from the data directory, the trace, the log on
// stderr, the web-link opener and the game's scenes. Null (after printing why) when the store
// or the trace file cannot be used. Links open in the desktop's browser in a window run a
// person plays, or with --open-links; the autoplay and a headless run otherwise open none and
// trace why.
std::unique_ptr<Engine> makeEngine(const Options& options, std::ostream& err, bool window = false);

// The game in an engine: the runtime's subsystems, the screen, the ads, the scenes and the stored
// sound choice (makeEngine calls it; a fuzzer gives it an engine with the store in memory).
void installGame(Engine& engine, const Options& options);

// False (after one line saying so) when the trace could not be written in full.
bool traceWritten(Engine& engine, const Options& options, std::ostream& err);

// Starts the run in --start-scene, or the splash. False (after printing why) for a scene the
// game does not have.
bool startFirstScene(Engine& engine, const Options& options, std::ostream& err);

// Every scenario step the executable knows.
void registerSteps(StepRegistry& registry);

// The headless run: fixed 1/60 s frames as fast as the machine allows. Returns the exit status.
int runHeadless(const Options& options);

}  // namespace aisle::app
