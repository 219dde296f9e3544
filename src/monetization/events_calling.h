#pragma once
// The analytics event dispatcher: game code names an event by its number, the dispatcher looks it
// up in the scene's table and sends it to the app-analytics service (once its dependency check
// has succeeded) and to the game-analytics service. One per engine; it survives scene loads.
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "monetization/analytics_services.h"
#include "platform/component.h"

namespace aisle {

class Engine;

// One event description, filled in the scene.
struct EvnetsCallingData {
    std::string eventName;    // sent to both services
    std::string eventIdName;  // name of the app-analytics parameter
    int eventIdNumner = 0;    // its value; also the design event's value
};

class EventsCalling : public Component {
  public:
    static constexpr unsigned kPhases = kUpdate;
    static void bind(Ops<EventsCalling>& ops) {
        ops.add("LogEvent", &EventsCalling::LogEvent);
        ops.add("GameProgression", &EventsCalling::GameProgression);
    }

    // Local back ends writing into the engine's data directory.
    EventsCalling() = default;
    // Our own back ends (tests hold the check open, fail it or finish it on their own thread).
    EventsCalling(std::unique_ptr<AppAnalytics> app, std::unique_ptr<GameAnalytics> game);
    ~EventsCalling() override;

    std::vector<EvnetsCallingData> eventsData;

    // The event table's entry `eventNumber` to both services; a number outside the table sends
    // nothing.
    void LogEvent(int eventNumber);
    void GameProgression() {}

    // True once the app-analytics service may be used. The check's result is taken on the main
    // thread at the dispatcher's first update (or first event) after the check started, waiting
    // there for a worker that is not done yet: the same inputs see it at the same frame.
    bool appReady() const { return app_ != nullptr; }
    // False for a newcomer that found a live dispatcher and removed itself.
    bool isInstance() const { return !duplicate_; }

  protected:
    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;

  private:
    // What the dependency check's completion writes, possibly from a worker thread. Shared, so
    // a completion that comes late finds it even after the dispatcher is gone.
    struct AppCheck {
        AnalyticsApp* app = nullptr;        // written before `ready` is published
        std::atomic<bool> ready{false};     // release by the completion, acquire by readers
        std::atomic<int> failedStatus{-1};  // a DependencyStatus once the check failed
    };
    void startServices();
    void takeCheckResult();

    std::unique_ptr<AppAnalytics> appService_;
    std::unique_ptr<GameAnalytics> gameService_;
    std::shared_ptr<AppCheck> check_ = std::make_shared<AppCheck>();
    bool servicesStarted_ = false;
    AnalyticsApp* app_ = nullptr;  // the main thread's copy, set when the result is taken
    bool checkAwaited_ = false;
    bool checkSettled_ = false;  // success seen or failure logged
    bool duplicate_ = false;
};

// Sends event `eventNumber` through the engine's dispatcher; nothing when none is alive.
void logAnalyticsEvent(Engine& engine, int eventNumber);

}  // namespace aisle
