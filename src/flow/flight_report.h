#pragma once
// How the last flight ended, for the result screen that follows it: why it was lost, or how
// much time was left at the last serve and the stars that earned. It lives with the engine,
// not in the store: it only matters until the next screen has shown it (the best stars of each
// flight are stored, see stars.h).
#include <string>

#include "platform/engine.h"

namespace aisle {

class FlightReport final : public Subsystem {
  public:
    enum class Outcome { None, Won, WrongItem, TimeOut };

    struct Result {
        Outcome outcome = Outcome::None;
        int level = 0;  // 1 ... 15
        // Wrong item: the passenger's order number in the flight and what they asked for and got.
        int passenger = 0;
        std::string wanted, served;
        // Won: seconds left on the countdown at the last serve, and the stars it earned.
        float secondsLeft = 0;
        int stars = 0;
    };

    explicit FlightReport(Engine& engine) : engine_(engine) {}

    // The level's countdown says what it shows, each frame it runs.
    void countdownAt(float secondsLeft) { secondsLeft_ = secondsLeft; }
    // The flight ends: with the last right item, a wrong one, or the countdown at zero. A win
    // also stores the flight's best stars when they improved.
    void won(int level);
    void wrongItem(int level, int passenger, std::string wanted, std::string served);
    void timedOut(int level);

    const Result& last() const { return last_; }
    // A new flight starts with nothing told yet.
    void sceneLoaded(std::string_view name) override;

  private:
    bool lost() const;
    Engine& engine_;
    float secondsLeft_ = 0;
    Result last_;
};

// The engine's report, when the game installed one (tests may run without).
FlightReport* flightReport(Engine& engine);

// The game-over screen's line for a loss ("Wrong item: passenger 2 asked for pizza, not chips.").
std::string lossLine(const FlightReport::Result& result);

}  // namespace aisle
