#pragma once
// The window lives in a module of its own (aisle-window.so, next to the executable), loaded only
// when a run opens a window: a headless run never maps SDL, its sound codecs or OpenGL.
#include <cstddef>
#include <iosfwd>

#include "app/options.h"

namespace aisle::app {

// True when this run should open a window: not asked to be headless, no scenario to check
// (scenarios run headless), and a display to show it on (or a screenshot asked for, which then
// fails clearly without one). The autoplay plays in the window when there is one.
bool wantsWindow(const Options& options);

// Loads the window module and runs the game in it. Exit status 1, after one line saying why,
// when the module is missing or does not fit this executable.
int runWindowModule(const Options& options, std::ostream& err);

// What the module exports, with C names so the loader can look them up.
inline constexpr const char* kWindowModuleFile = "aisle-window.so";
inline constexpr const char* kWindowEntry = "aisle_run_windowed";
// The entry takes the options and the size the executable has for them: a module built from
// another version of the code refuses rather than misreads them.
using WindowEntry = int (*)(const Options* options, std::size_t optionsSize);

}  // namespace aisle::app
