#pragma once
#include "platform/component.h"
#include "platform/engine.h"

namespace aisle {

// The first screen: moves on to the main menu after 5 s, or after `SplashHold` says.
class Splash : public Component {
  public:
    static constexpr double kHoldSeconds = 5;
    static void bind(Ops<Splash>& ops) { ops.add("play", &Splash::play); }
    void play();

  protected:
    void start() override;
};

// How long the splash holds when the command line says (a browser's page has already shown
// the title and a bar while the game loaded).
class SplashHold final : public Subsystem {
  public:
    double seconds = Splash::kHoldSeconds;
};

}  // namespace aisle
