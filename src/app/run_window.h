#pragma once
// The run in a window (built when the window back end is).
#include "app/options.h"

namespace aisle::app {

// True when this run should open a window: not asked to be headless, no scenario to check
// (scenarios run headless), and a display to show it on (or a screenshot asked for, which then
// fails clearly without one). The autoplay plays in the window when there is one.
bool wantsWindow(const Options& options);

// The same engine and scenes as headless, stepped at 1/60 s in a window with sound; with
// --autoplay the game plays itself there.
int runWindowed(const Options& options);

}  // namespace aisle::app
