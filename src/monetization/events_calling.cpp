#include "monetization/events_calling.h"

#include "platform/engine.h"

namespace aisle {

EventsCalling::EventsCalling(std::unique_ptr<AppAnalytics> app, std::unique_ptr<GameAnalytics> game)
    : appService_(std::move(app)), gameService_(std::move(game)) {}

EventsCalling::~EventsCalling() = default;

void EventsCalling::awake() {
    Engine& e = engine();
    if (EventsCalling* live = e.service<EventsCalling>(); live && live != this) {
        // Back in the scene that holds the dispatcher: the first one stays, with its table and
        // its ready state; this one goes at once and never starts a service.
        duplicate_ = true;
        e.destroy(object());
        return;
    }
    e.provide<EventsCalling>(this);
    e.markSurviveLoads(object());
}

void EventsCalling::start() {
    startServices();
}

void EventsCalling::startServices() {
    if (servicesStarted_ || duplicate_) return;
    servicesStarted_ = true;
    Engine& e = engine();
    if (!gameService_) gameService_ = std::make_unique<LocalGameAnalytics>(e.dataDir(), &e.log());
    if (!appService_) appService_ = std::make_unique<LocalAppAnalytics>(e.dataDir(), &e.log());
    gameService_->initialize();
    // The completion may run on the service's worker thread: it only fills the shared check,
    // the handle first, then the flag with release so a reader that sees the flag sees the
    // handle. The log is the main thread's, so a failure is reported from update().
    appService_->checkDependencies(
        [check = check_, service = appService_.get()](DependencyStatus status) {
            if (status != DependencyStatus::Available) {
                check->failedStatus.store(static_cast<int>(status), std::memory_order_release);
                return;
            }
            check->app = service->defaultApp();
            check->ready.store(true, std::memory_order_release);
        });
}

void EventsCalling::update() {
    takeCheckResult();
}

void EventsCalling::takeCheckResult() {
    if (checkSettled_ || duplicate_ || !servicesStarted_) return;
    if (!checkAwaited_) {
        checkAwaited_ = true;
        appService_->awaitCheck();
    }
    if (check_->ready.load(std::memory_order_acquire)) {
        checkSettled_ = true;
        app_ = check_->app;
        return;
    }
    int failed = check_->failedStatus.load(std::memory_order_acquire);
    if (failed < 0) return;
    checkSettled_ = true;  // once: the check is never repeated
    engine().log().error("Could not resolve all app analytics dependencies: " +
                         std::string(statusName(static_cast<DependencyStatus>(failed))));
}

void EventsCalling::LogEvent(int eventNumber) {
    if (duplicate_) return;
    if (eventNumber < 0 || static_cast<std::size_t>(eventNumber) >= eventsData.size()) {
        engine().log().warning("analytics event " + std::to_string(eventNumber) +
                               " is not in the event table (" + std::to_string(eventsData.size()) +
                               " entries); nothing sent");
        return;
    }
    startServices();  // an event from someone's awake, before our start, still goes out
    takeCheckResult();
    const EvnetsCallingData& ev = eventsData[static_cast<std::size_t>(eventNumber)];
    Trace& trace = engine().trace();
    if (app_) {
        app_->logEvent(ev.eventName, ev.eventIdName, ev.eventIdNumner);
        trace.event("analytics", {{"service", "app"},
                                  {"name", ev.eventName},
                                  {"param", ev.eventIdName},
                                  {"value", ev.eventIdNumner}});
    }
    const float value = static_cast<float>(ev.eventIdNumner);
    gameService_->designEvent(ev.eventName, value);
    trace.event("analytics",
                {{"service", "game"}, {"name", ev.eventName}, {"param", ""}, {"value", value}});
}

void EventsCalling::onDestroy() {
    engine().withdraw<EventsCalling>(this);
}

void logAnalyticsEvent(Engine& engine, int eventNumber) {
    if (EventsCalling* events = engine.service<EventsCalling>()) events->LogEvent(eventNumber);
}

}  // namespace aisle
