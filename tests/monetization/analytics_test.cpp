// The analytics dispatcher and our local analytics back ends. Also run under ThreadSanitizer:
// the dependency check completes on another thread while the main thread keeps sending.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "monetization/analytics_services.h"
#include "monetization/events_calling.h"
#include "monetization/register_types.h"
#include "platform/engine.h"

namespace aisle {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A directory of its own for each test, removed with all its contents at the end, so files from
// one run cannot reach another.
struct TempDir {
    TempDir() {
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not
        // a pointer to a literal.
        char tmpl[] = "/tmp/aisle-analytics-XXXXXX";
        path = mkdtemp(tmpl);
    }
    ~TempDir() { fs::remove_all(path); }
    fs::path path;
};

// A file that does not exist gives an empty list, which lets a test check that nothing has been
// written yet.
std::vector<json> readLines(const fs::path& file) {
    std::vector<json> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) out.push_back(json::parse(line));
    return out;
}

// What the services were asked, shared with the test so it outlives a dispatcher.
struct Probe {
    int checks = 0;
    int initializations = 0;
};

// Holds the dependency check open until the test finishes it from a thread of its own; events
// go to the local back end's file.
class HeldCheck final : public AppAnalytics {
  public:
    HeldCheck(const std::string& dataDir, std::shared_ptr<Probe> probe)
        : inner_(dataDir, nullptr), probe_(std::move(probe)) {}
    ~HeldCheck() override {
        // Destroying a thread that is still joinable ends the program. The wait also keeps this
        // object alive until the callback has returned.
        if (worker_.joinable()) worker_.join();
    }
    void checkDependencies(Completion done) override {
        ++probe_->checks;
        // Nothing is answered here, so the dispatcher stays in its waiting state for as long as
        // the test likes.
        done_ = std::move(done);
    }
    AnalyticsApp* defaultApp() override { return inner_.defaultApp(); }
    // Completes the check on a new thread; the test does not wait for it.
    void finishOnThread(DependencyStatus status) {
        // Call this once, and only after the check has started: done_ would be empty before that,
        // and assigning over a running thread ends the program.
        worker_ = std::thread([this, status] { done_(status); });
    }
    bool checkStarted() const { return static_cast<bool>(done_); }

  private:
    LocalAppAnalytics inner_;
    std::shared_ptr<Probe> probe_;
    Completion done_;
    std::thread worker_;
};

// Records that it was initialised and drops its events. The second-dispatcher test uses it to show
// that a rejected newcomer starts nothing.
class CountingGame final : public GameAnalytics {
  public:
    explicit CountingGame(std::shared_ptr<Probe> probe) : probe_(std::move(probe)) {}
    void initialize() override { ++probe_->initializations; }
    void designEvent(std::string_view, float) override {}

  private:
    std::shared_ptr<Probe> probe_;
};

// An event's number is its position here: LogEvent(1) sends play_pressed with play_id and 7. Four
// entries make 0 to 3 the valid numbers.
const std::vector<EvnetsCallingData> kTable = {
    {"app_open", "open_id", 0},
    {"play_pressed", "play_id", 7},
    {"pause_pressed", "pause_id", 2},
    {"level1_won", "level_id", 3},
};

class AnalyticsTest : public ::testing::Test {
  protected:
    // config() reads dir_ while engine_ is being built, so dir_ must stay declared before it. The
    // same order has the directory deleted after the engine has gone.
    AnalyticsTest() : engine_(config()) {
        monetization::registerTypes(engine_);
        engine_.trace().setOutput(&trace_);
    }
    EngineConfig config() {
        EngineConfig c;
        c.dataDir = dir_.path.string();
        return c;
    }

    EventsCalling& makeDispatcher(std::unique_ptr<AppAnalytics> app = nullptr,
                                  std::unique_ptr<GameAnalytics> game = nullptr) {
        SceneObject& o = engine_.createObject("Analytics");
        // If either back end is given both are passed on, so a test that supplies one should
        // supply the other too. With neither, the dispatcher is left to make its own.
        EventsCalling& ev =
            app || game ? o.addAs<EventsCalling>("EventsCalling", std::move(app), std::move(game))
                        : o.addAs<EventsCalling>("EventsCalling");
        ev.eventsData = kTable;
        return ev;
    }
    EventsCalling& makeHeldDispatcher() {
        auto held = std::make_unique<HeldCheck>(dir_.path.string(), probe_);
        // The dispatcher owns the check; this plain pointer is good only while the dispatcher
        // lives.
        held_ = held.get();
        return makeDispatcher(std::move(held),
                              std::make_unique<LocalGameAnalytics>(dir_.path.string(), nullptr));
    }

    // Frames until the flag is seen; a check that never comes is a failure, not a hang.
    bool framesUntilReady(EventsCalling& ev) {
        // Uses the wall clock because the check ends on another thread, so no fixed number of
        // frames is sure to be enough.
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!ev.appReady() && std::chrono::steady_clock::now() < until) {
            // The result is taken over during a frame, so waiting without running frames would not
            // get there.
            engine_.frame(1.0 / 60);
            std::this_thread::yield();
        }
        return ev.appReady();
    }

    // The trace's analytics lines as (service, name).
    std::vector<std::pair<std::string, std::string>> traced() const {
        std::vector<std::pair<std::string, std::string>> out;
        std::istringstream in(trace_.str());
        for (std::string line; std::getline(in, line);) {
            json j = json::parse(line);
            // The lines keep the order in which they were sent, so comparing lists also checks
            // that app analytics comes before game analytics.
            if (j["ev"] == "analytics") out.emplace_back(j["service"], j["name"]);
        }
        return out;
    }
    // Counts log lines of one level that contain the text, so tests can ask for exactly one and
    // catch repeats.
    int linesWith(std::string_view text, LogLevel level) {
        int n = 0;
        for (const auto& l : engine_.log().lines())
            if (l.level == level && l.text.find(text) != std::string::npos) ++n;
        return n;
    }
    int errorLines(std::string_view text) { return linesWith(text, LogLevel::Error); }
    fs::path appFile() const { return dir_.path / LocalAppAnalytics::kFileName; }
    fs::path gameFile() const { return dir_.path / LocalGameAnalytics::kFileName; }

    TempDir dir_;
    std::ostringstream trace_;
    Engine engine_;
    std::shared_ptr<Probe> probe_ = std::make_shared<Probe>();
    HeldCheck* held_ = nullptr;
};

using Sent = std::vector<std::pair<std::string, std::string>>;

TEST_F(AnalyticsTest, EventsReachTheFilesAppFirstOnceTheCheckHasSucceeded) {
    EventsCalling& ev = makeHeldDispatcher();
    engine_.frame(0);  // start: game analytics initialised, the check started and held
    ASSERT_TRUE(held_->checkStarted());

    ev.LogEvent(1);  // before the check: game analytics only
    EXPECT_FALSE(ev.appReady());
    EXPECT_TRUE(readLines(appFile()).empty());

    // The test does not wait for the thread, so frames go on while the answer may still be on its
    // way.
    held_->finishOnThread(DependencyStatus::Available);
    ASSERT_TRUE(framesUntilReady(ev));
    ev.LogEvent(2);
    ev.LogEvent(1);

    EXPECT_EQ(traced(), (Sent{{"game", "play_pressed"},
                              {"app", "pause_pressed"},
                              {"game", "pause_pressed"},
                              {"app", "play_pressed"},
                              {"game", "play_pressed"}}));
    // The event sent before the check is missing here: it was not saved up and sent later. Game
    // analytics has all three.
    EXPECT_EQ(
        readLines(appFile()),
        (std::vector<json>{
            {{"service", "app"}, {"name", "pause_pressed"}, {"param", "pause_id"}, {"value", 2}},
            {{"service", "app"}, {"name", "play_pressed"}, {"param", "play_id"}, {"value", 7}},
        }));
    std::vector<json> game = readLines(gameFile());
    ASSERT_EQ(game.size(), 3u);
    EXPECT_EQ(game[0]["name"], "play_pressed");
    EXPECT_EQ(game[1]["name"], "pause_pressed");
    EXPECT_EQ(game[2]["name"], "play_pressed");
}

// No waiting loop is used: one frame of no length must be enough, or the number of events sent to
// the app service would depend on how fast the worker ran.
TEST_F(AnalyticsTest, TheLocalCheckIsTakenAtTheFirstFrameWhateverTheWorkersPace) {
    EventsCalling& ev = makeDispatcher();  // our own back ends, writing into the data dir
    engine_.frame(0);  // start runs the check on the worker; the frame's update takes its result
    EXPECT_TRUE(ev.appReady());
    ev.LogEvent(3);
    ev.LogEvent(2);

    EXPECT_EQ(traced(), (Sent{{"app", "level1_won"},
                              {"game", "level1_won"},
                              {"app", "pause_pressed"},
                              {"game", "pause_pressed"}}));
    EXPECT_EQ(readLines(appFile()).back()["name"], "pause_pressed");
    EXPECT_EQ(readLines(gameFile()).size(), 2u);
    EXPECT_EQ(errorLines("dependencies"), 0);
}

// No frame is run at all, so the call itself has to start the services and wait for the answer
// before it sends.
TEST_F(AnalyticsTest, AnEventBeforeTheFirstFrameWaitsForTheCheckToo) {
    EventsCalling& ev = makeDispatcher();
    ev.LogEvent(1);  // sent from someone's awake: the services start here and the check is awaited
    EXPECT_TRUE(ev.appReady());
    EXPECT_EQ(traced(), (Sent{{"app", "play_pressed"}, {"game", "play_pressed"}}));
}

TEST_F(AnalyticsTest, NoDataDirectoryKeepsTheEventsInMemory) {
    LocalAppAnalytics app("", nullptr);
    LocalGameAnalytics game("", nullptr);
    game.initialize();
    // The answer may come on another thread. Storing this flag with release and reading it with
    // acquire makes the plain variable seen safe to read after the loop.
    std::atomic<bool> done{false};
    DependencyStatus seen = DependencyStatus::Other;
    // The callback holds references to locals of this test, so the test must not leave before it
    // has run.
    app.checkDependencies([&](DependencyStatus s) {
        seen = s;
        done.store(true, std::memory_order_release);
    });
    while (!done.load(std::memory_order_acquire)) std::this_thread::yield();
    EXPECT_EQ(seen, DependencyStatus::Available);
    app.logEvent("a", "p", 4);
    game.designEvent("a", 4.0f);
    EXPECT_EQ(app.events(), (std::vector<RecordedEvent>{{"a", "p", 4}}));
    // A design event has no parameter name, so that field stays empty in the record.
    EXPECT_EQ(game.events(), (std::vector<RecordedEvent>{{"a", "", 4}}));
    EXPECT_TRUE(fs::is_empty(dir_.path));
}

struct FailCase {
    const char* name;
    // Chooses between the real local back end with a bad directory and the held check. The status
    // to answer with is read only for the held check.
    bool unwritableDir;  // our local back end, whose file cannot be made
    DependencyStatus heldStatus;
    const char* statusText;
};

class FailedCheckTest : public AnalyticsTest, public ::testing::WithParamInterface<FailCase> {};

TEST_P(FailedCheckTest, LogsOnceAndSendsToGameAnalyticsOnly) {
    const FailCase& c = GetParam();
    EventsCalling* ev = nullptr;
    if (c.unwritableDir) {
        // A data directory below a plain file cannot be written, even by root.
        std::ofstream(dir_.path / "plain") << "x";
        std::string bad = (dir_.path / "plain" / "sub").string();
        // Game analytics is kept in memory, so the bad directory affects the app service alone.
        ev = &makeDispatcher(std::make_unique<LocalAppAnalytics>(bad, nullptr),
                             std::make_unique<LocalGameAnalytics>("", nullptr));
    } else {
        ev = &makeHeldDispatcher();
    }
    engine_.frame(0);
    if (!c.unwritableDir) held_->finishOnThread(c.heldStatus);

    // Readiness does not come in these cases, so the loop waits for the error line instead, again
    // for 10 s at most.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (errorLines("dependencies") == 0 && std::chrono::steady_clock::now() < until) {
        engine_.frame(1.0 / 60);
        std::this_thread::yield();
    }
    for (int i = 0; i < 5; ++i) {
        // Sends events 0, 1, 2, 3 and 0 again, with a frame after each, to give a repeated error
        // line the chance to appear.
        ev->LogEvent(i % 4);
        engine_.frame(1.0 / 60);
    }
    EXPECT_EQ(errorLines("Could not resolve all app analytics dependencies: " +
                         std::string(c.statusText)),
              1);
    // Counted again by a looser text, so a second message about the dependencies in other words
    // would fail the test as well.
    EXPECT_EQ(errorLines("dependencies"), 1);
    EXPECT_FALSE(ev->appReady());
    Sent sent = traced();
    EXPECT_EQ(sent.size(), 5u);
    // Five lines for five events, all from one service: a failed check costs the app its copies
    // and leaves the others alone.
    for (const auto& [service, name] : sent) EXPECT_EQ(service, "game") << name;
    EXPECT_FALSE(fs::exists(appFile()));
}

INSTANTIATE_TEST_SUITE_P(Ways, FailedCheckTest,
                         ::testing::Values(FailCase{"HeldCheckSaysMissing", false,
                                                    DependencyStatus::Missing, "Missing"},
                                           FailCase{"FileCannotBeWritten", true,
                                                    DependencyStatus::Other, "NotWritable"}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(AnalyticsTest, ASecondDispatcherRemovesItselfAndTheFirstKeepsItsTableAndReadyState) {
    // Shared with the test, so the counts can still be read after the newcomer and its back ends
    // have been freed.
    auto newcomerProbe = std::make_shared<Probe>();
    int built = 0;
    engine_.registerScene("Hold", [&](Engine& e) {
        SceneObject& o = e.createObject("Analytics");
        EventsCalling* ev = nullptr;
        // The scene is built twice. The first build makes the dispatcher that stays, and the
        // second makes one that differs in its table and back ends, so any mix-up between them
        // shows.
        if (built++ == 0) {
            auto held = std::make_unique<HeldCheck>(dir_.path.string(), probe_);
            held_ = held.get();
            ev = &o.addAs<EventsCalling>(
                "EventsCalling", std::move(held),
                std::make_unique<LocalGameAnalytics>(dir_.path.string(), nullptr));
            ev->eventsData = kTable;
        } else {
            ev = &o.addAs<EventsCalling>("EventsCalling",
                                         std::make_unique<HeldCheck>("", newcomerProbe),
                                         std::make_unique<CountingGame>(newcomerProbe));
            ev->eventsData = {{"other", "other_id", 99}};
        }
        e.createObject("Title");
    });
    engine_.startWith("Hold");
    engine_.frame(0);
    EventsCalling* first = engine_.service<EventsCalling>();
    ASSERT_NE(first, nullptr);
    held_->finishOnThread(DependencyStatus::Available);
    // The first dispatcher has to be ready before the scene is loaded again, since keeping that
    // state is part of what is tested.
    ASSERT_TRUE(framesUntilReady(*first));

    engine_.loadScene("Hold");
    engine_.frame(1.0 / 60);  // the switch: the newcomer wakes and removes its object
    engine_.frame(1.0 / 60);  // its start would come here; the flush frees it

    EXPECT_EQ(built, 2);
    EXPECT_EQ(engine_.service<EventsCalling>(), first);
    int dispatchers = 0;
    engine_.forEachObject(
        [&](SceneObject& o) { dispatchers += o.get<EventsCalling>() != nullptr; });
    EXPECT_EQ(dispatchers, 1);
    // Both counts stay at 0: the newcomer is gone before its start, so it opens no second session
    // with either service.
    EXPECT_EQ(newcomerProbe->checks, 0);
    EXPECT_EQ(newcomerProbe->initializations, 0);
    EXPECT_TRUE(first->appReady());
    ASSERT_EQ(first->eventsData.size(), kTable.size());
    // The newcomer's table holds one entry, so finding the old entry 1 shows that the table was
    // not replaced.
    EXPECT_EQ(first->eventsData[1].eventName, "play_pressed");
    first->LogEvent(1);
    EXPECT_EQ(traced(), (Sent{{"app", "play_pressed"}, {"game", "play_pressed"}}));
}

struct ValueCase {
    int number;
    float expected;
};

class DesignValueTest : public AnalyticsTest, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(DesignValueTest, IsTheParameterAsAFloat) {
    auto game = std::make_unique<LocalGameAnalytics>("", nullptr);
    // Taken before the back end is moved into the dispatcher, so that its record can be read
    // afterwards.
    LocalGameAnalytics* g = game.get();
    // This check is never finished, so the event goes to game analytics alone.
    EventsCalling& ev = makeDispatcher(std::make_unique<HeldCheck>("", probe_), std::move(game));
    ev.eventsData = {{"e", "p", GetParam().number}};
    engine_.frame(0);
    ev.LogEvent(0);
    ASSERT_EQ(g->events().size(), 1u);
    // The record is cast back to float before comparing. 16777217 is 2^24 + 1, which a float
    // cannot hold, so 16777216 is expected.
    EXPECT_EQ(static_cast<float>(g->events()[0].value), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Values, DesignValueTest,
                         ::testing::Values(ValueCase{7, 7.0f}, ValueCase{-3, -3.0f},
                                           ValueCase{0, 0.0f},
                                           // beyond 2^24 a float rounds, as the service sees it
                                           ValueCase{16777217, 16777216.0f}));

// Compares the raw text, because the parsed JSON numbers 7 and 7.0 are equal and would hide a
// value written as an integer.
TEST_F(AnalyticsTest, DesignValueIsWrittenAsAFloat) {
    EventsCalling& ev = makeHeldDispatcher();
    engine_.frame(0);
    ev.LogEvent(1);
    std::ifstream in(gameFile());
    std::string line;
    std::getline(in, line);
    EXPECT_NE(line.find("\"value\":7.0"), std::string::npos) << line;
}

TEST_F(AnalyticsTest, NumbersOutsideTheTableAndGameProgressionSendNothing) {
    EventsCalling& ev = makeHeldDispatcher();
    engine_.frame(0);
    held_->finishOnThread(DependencyStatus::Available);
    ASSERT_TRUE(framesUntilReady(ev));
    // 4 is the first number past the table. The smallest int is written as a subtraction because
    // 2147483648 does not fit an int before the minus sign is applied.
    for (int n : {-1, 4, 1000, -2147483647 - 1}) {
        ev.LogEvent(n);
        // The space after the number keeps it from matching a longer one that begins with the same
        // digits.
        EXPECT_EQ(linesWith("analytics event " + std::to_string(n) + " ", LogLevel::Warning), 1)
            << n;
    }
    ev.call(engine_.op("GameProgression"));
    ev.call(engine_.op("LogEvent"), Arg(4));
    EXPECT_TRUE(traced().empty());
    // Both services are running by now, so this also shows that the files are made by the first
    // event and not at the start.
    EXPECT_FALSE(fs::exists(appFile()));
    EXPECT_FALSE(fs::exists(gameFile()));

    ev.call(engine_.op("LogEvent"), Arg(3));  // the table's last entry still goes out
    EXPECT_EQ(traced(), (Sent{{"app", "level1_won"}, {"game", "level1_won"}}));
}

// Sends once before any dispatcher exists and once after the only one has gone; neither call may
// crash or leave a trace.
TEST_F(AnalyticsTest, NoDispatcherAliveSendsNothing) {
    logAnalyticsEvent(engine_, 1);
    EventsCalling& ev = makeHeldDispatcher();
    engine_.frame(0);
    // The held check is destroyed unanswered. No thread was started for it, so there is nothing to
    // join.
    engine_.destroy(ev.object());
    // The frame lets the destruction take effect before the service is looked up.
    engine_.frame(1.0 / 60);
    EXPECT_EQ(engine_.service<EventsCalling>(), nullptr);
    logAnalyticsEvent(engine_, 1);
    EXPECT_TRUE(traced().empty());
}

}  // namespace
}  // namespace aisle
