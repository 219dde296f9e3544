#pragma once
// The run in a window: built into the window module with the window back end.
#include "app/options.h"

namespace aisle::app {

// The same engine and scenes as headless, stepped at 1/60 s in a window with sound; with
// --autoplay the game plays itself there.
int runWindowed(const Options& options);

}  // namespace aisle::app
