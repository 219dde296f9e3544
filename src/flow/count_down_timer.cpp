#include "flow/count_down_timer.h"

#include <cmath>
#include <cstdio>

#include "flow/flight_report.h"
#include "flow/flow_sounds.h"
#include "flow/keys.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/ui/text.h"

namespace aisle {

namespace {
constexpr float kTickFrom = 10;  // seconds left when the ticking starts
}  // namespace

void CountDownTimer::update() {
    const float before = timeRemaining;
    timeRemaining -= static_cast<float>(engine().time().deltaTime);
    // One tick as the label turns to each of 00:09 ... 00:00; none at the end, game over has its
    // own.
    if (timeRemaining > 0 && timeRemaining < kTickFrom &&
        std::floor(timeRemaining) < std::floor(std::fmin(before, kTickFrom)))
        playSound(engine(), sounds::Tick);
    if (timeRemaining <= 0) {
        timeRemaining = 0;
        // Once is enough: every later start would end in the same scene load.
        if (!failing_) {
            failing_ = true;
            startSequence(Mission_Fail());
        }
    }
    DisplayTime(timeRemaining);
    if (FlightReport* report = flightReport(engine())) report->countdownAt(timeRemaining);
    showWarning();
}

float CountDownTimer::pulseScale(float timeLeft) const {
    if (!(timeLeft < warnFrom) || timeLeft <= 0) return 1;
    const float sinceTick = std::ceil(timeLeft) - timeLeft;  // 0 right as a second turns
    constexpr float kPulseSeconds = 0.33f;
    return 1 + pulse * std::fmax(0.f, 1 - sinceTick / kPulseSeconds);
}

void CountDownTimer::showWarning() {
    Text* label = Time_Remaining.get();
    if (!label) return;
    if (!colourKept_) {
        normalColor_ = label->color;
        colourKept_ = true;
    }
    label->color = warning() ? warnColor : normalColor_;
    const float s = pulseScale(timeRemaining);
    label->object().setLocalScale({s, s, 1});
}

std::string CountDownTimer::format(float timeToDisplay) {
    // Negatives and NaN read as time up; absurdly long countdowns stay printable.
    const double t = timeToDisplay > 0 ? std::fmin(timeToDisplay, 1e15) : 0.0;
    const long long minutes = static_cast<long long>(std::floor(t / 60));
    const long long seconds = static_cast<long long>(std::floor(std::fmod(t, 60.0)));
    char buf[48];
    std::snprintf(buf, sizeof buf, "%02lld:%02lld", minutes, seconds);
    return buf;
}

void CountDownTimer::DisplayTime(float timeToDisplay) {
    if (Text* label = Time_Remaining.get()) label->setText(format(timeToDisplay));
}

// Lets the fail start again if hiding the timer cut the sequence off before it loaded the scene.
struct CountDownTimer::FailPending {
    Ref<CountDownTimer> timer;
    bool done = false;
    ~FailPending() {
        if (CountDownTimer* t = timer.get(); t && !done) t->failing_ = false;
    }
};

Task CountDownTimer::Mission_Fail() {
    FailPending pending{refAs<CountDownTimer>()};
    co_await waitSeconds(1);
    pending.done = true;
    engine().loadScene(scenes::GameOver);
    if (FlightReport* report = flightReport(engine()))
        report->timedOut(levels::numberOf(engine().readSetting(keys::Levelnumber)));
}

}  // namespace aisle
