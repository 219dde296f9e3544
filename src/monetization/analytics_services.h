#pragma once
// The two analytics services the dispatcher reports to, behind small interfaces, and our own
// local back ends for them: each writes its events as JSON lines to its own file in the data
// directory (or keeps them in memory only when there is none). No network.
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace aisle {

class Log;

// The outcome of the app-analytics service's dependency check.
enum class DependencyStatus { Available, Missing, NotWritable, Disabled, Other };
std::string_view statusName(DependencyStatus status);

// The app-analytics service's default application: what events go through once the check has
// said "available".
class AnalyticsApp {
  public:
    virtual ~AnalyticsApp() = default;
    virtual void logEvent(std::string_view name, std::string_view param, int value) = 0;
};

// The app-analytics service: usable only after its asynchronous dependency check succeeded.
class AppAnalytics {
  public:
    using Completion = std::function<void(DependencyStatus)>;
    virtual ~AppAnalytics() = default;
    // Starts the check and returns at once. `done` runs once, possibly on another thread; a
    // service never runs it after its destructor has returned.
    virtual void checkDependencies(Completion done) = 0;
    // Returns once a started check has run its completion, for a service whose check ends by
    // itself. A game that takes the result only after this sees the same outcome on every run,
    // however fast the worker was. One whose check ends on command returns at once.
    virtual void awaitCheck() {}
    // Valid once a check reported Available; safe to call from the completion's thread.
    virtual AnalyticsApp* defaultApp() = 0;
};

// The game-analytics service: initialised once, then takes design events.
class GameAnalytics {
  public:
    virtual ~GameAnalytics() = default;
    virtual void initialize() = 0;
    virtual void designEvent(std::string_view name, float value) = 0;
};

// One event as a local back end keeps it.
struct RecordedEvent {
    std::string name;
    std::string param;  // empty for design events
    double value = 0;
    friend bool operator==(const RecordedEvent&, const RecordedEvent&) = default;
};

// Appends JSON lines to one file, opened on first use. An empty path writes nowhere.
class JsonLinesFile {
  public:
    JsonLinesFile(std::filesystem::path path, Log* log);
    void append(const nlohmann::json& line);
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
    Log* log_;
    std::ofstream out_;
    bool opened_ = false;
    bool failed_ = false;
};

// Our app-analytics back end. The dependency check runs on a worker thread and checks that the
// events file can be written.
class LocalAppAnalytics final : public AppAnalytics, public AnalyticsApp {
  public:
    static constexpr const char* kFileName = "analytics-app.jsonl";
    // dataDir empty: memory only, and the check always succeeds.
    LocalAppAnalytics(const std::string& dataDir, Log* log);
    ~LocalAppAnalytics() override;

    void checkDependencies(Completion done) override;
    void awaitCheck() override;
    AnalyticsApp* defaultApp() override { return this; }
    void logEvent(std::string_view name, std::string_view param, int value) override;

    // Every event sent, also when no file is kept.
    const std::vector<RecordedEvent>& events() const { return events_; }

  private:
    JsonLinesFile file_;
    std::vector<RecordedEvent> events_;
    std::thread worker_;
};

// Our game-analytics back end.
class LocalGameAnalytics final : public GameAnalytics {
  public:
    static constexpr const char* kFileName = "analytics-game.jsonl";
    LocalGameAnalytics(const std::string& dataDir, Log* log);

    void initialize() override { initialized_ = true; }
    void designEvent(std::string_view name, float value) override;

    bool initialized() const { return initialized_; }
    const std::vector<RecordedEvent>& events() const { return events_; }

  private:
    JsonLinesFile file_;
    std::vector<RecordedEvent> events_;
    bool initialized_ = false;
};

}  // namespace aisle
