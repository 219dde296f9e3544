#pragma once
// The application going to the background and coming back: the window hidden, minimised or
// losing focus, or the phone switching to another app. The game hears it as the named message
// "applicationPause" sent to every active object, with true when it goes away and false when
// it is back (a component binds an operation of that name, taking a bool, to pause a level).
// Headless runs never send it; tests call applicationPaused() themselves.
#include <string_view>

#include "platform/ops.h"

namespace aisle {

class Engine;

inline constexpr std::string_view ApplicationPause = "applicationPause";

// Sends a named message to every active object, in scene order (roots, then survivors).
void broadcast(Engine& engine, std::string_view op, const Arg& arg = kNoArg);

// Traces "focus" {"paused"} and broadcasts "applicationPause" with `paused`.
void applicationPaused(Engine& engine, bool paused);

}  // namespace aisle
