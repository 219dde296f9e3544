#include "flow/flight_report.h"

#include "flow/keys.h"
#include "flow/stars.h"

namespace aisle {

bool FlightReport::lost() const {
    return last_.outcome == Outcome::WrongItem || last_.outcome == Outcome::TimeOut;
}

void FlightReport::won(int level) {
    if (lost()) return;  // a wrong item went first: its game over is already on its way
    last_ = {};
    last_.outcome = Outcome::Won;
    last_.level = level;
    last_.secondsLeft = secondsLeft_;
    last_.stars = stars::forWin(level, secondsLeft_);
    stars::recordBest(engine_, level, last_.stars);
}

void FlightReport::wrongItem(int level, int passenger, std::string wanted, std::string served) {
    if (lost()) return;  // the first loss is the one that ends the flight
    last_ = {};
    last_.outcome = Outcome::WrongItem;
    last_.level = level;
    last_.passenger = passenger;
    last_.wanted = std::move(wanted);
    last_.served = std::move(served);
}

void FlightReport::timedOut(int level) {
    if (lost()) return;
    last_ = {};
    last_.outcome = Outcome::TimeOut;
    last_.level = level;
}

void FlightReport::sceneLoaded(std::string_view name) {
    // The result screens read it as they start; any other screen forgets it.
    if (name == scenes::GameComplete || name == scenes::GameOver) return;
    last_ = {};
    secondsLeft_ = 0;
}

FlightReport* flightReport(Engine& engine) {
    return engine.subsystem<FlightReport>();
}

std::string lossLine(const FlightReport::Result& r) {
    switch (r.outcome) {
        case FlightReport::Outcome::WrongItem:
            return "Wrong item: passenger " + std::to_string(r.passenger) + " asked for " +
                   r.wanted + ", not " + r.served + ".";
        case FlightReport::Outcome::TimeOut:
            return "Time ran out: a passenger did not get their order in time.";
        case FlightReport::Outcome::Won:
        case FlightReport::Outcome::None:
            break;
    }
    return "The flight is over.";
}

}  // namespace aisle
