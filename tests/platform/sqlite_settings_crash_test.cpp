// Kills a process that opens the store and writes to it just before each of its file-changing
// calls in turn (the driver counts them), on every path a start can take: a first start, the
// start-up backup and writes, each recovery, the upgrade of an old store. After each kill the
// next start must find every value that was acknowledged, and say nothing it should not.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/sqlite_settings.h"
#include "store_fixture.h"

namespace aisle {
namespace {

using namespace storetest;
using ::testing::HasSubstr;
using ::testing::Not;

// How many kill points one path may take; beyond that they are spread evenly over the run.
constexpr long kMostKillPoints = 70;
constexpr int kWrites = 3;
constexpr int kFirstValue = 1000;

struct DriverRun {
    bool killed = false;
    int exitCode = -1;
    long calls = 0;
    std::map<std::string, int> acked;                     // the last acknowledged value of each key
    std::optional<std::pair<std::string, int>> inFlight;  // tried, not acknowledged
    std::vector<std::string> lines;
};

DriverRun runDriver(const fs::path& dir, long killAt) {
    int fds[2];
    if (::pipe(fds) != 0) throw std::runtime_error("pipe failed");
    const pid_t child = ::fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        ::dup2(fds[1], 1);
        ::close(fds[0]);
        ::close(fds[1]);
        const std::string at = std::to_string(killAt);
        ::setenv("AISLE_KILL_AT", at.c_str(), 1);
        const std::string count = std::to_string(kWrites);
        const std::string first = std::to_string(kFirstValue);
        ::execl(AISLE_STORE_CRASH_DRIVER, AISLE_STORE_CRASH_DRIVER, dir.c_str(), count.c_str(),
                first.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    std::string out;
    char buf[4096];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) {
        out.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    DriverRun run;
    run.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        run.lines.push_back(line);
        std::istringstream words(line);
        std::string verb;
        std::string key;
        int value = 0;
        words >> verb;
        if (verb == "try" && words >> key >> value) run.inFlight = {key, value};
        if (verb == "ack" && words >> key >> value) {
            run.acked[key] = value;
            run.inFlight.reset();
        }
        if (verb == "calls") words >> run.calls;
    }
    return run;
}

std::string shownLines(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& line : lines) out += "  " + line + "\n";
    return out;
}

struct CrashPath {
    const char* name;
    // Leaves the directory as the start finds it; returns the values that must survive it.
    std::function<std::map<std::string, int>(const fs::path& dir)> setup;
    bool recovers;  // the start restores from the backup, and may say so
};

std::ostream& operator<<(std::ostream& os, const CrashPath& c) {
    return os << c.name;
}

// A store holding Score 42 and lev2 2, its backup the same.
std::map<std::string, int> goodStore(const fs::path& dir) {
    {
        auto store = SqliteSettings::open(dir, {});
        store->writeInt("Score", 42);
        store->writeInt("lev2", 2);
    }
    SqliteSettings::open(dir, {});
    return {{"Score", 42}, {"lev2", 2}};
}

class CrashTest : public SqliteSettingsTest, public ::testing::WithParamInterface<CrashPath> {};

TEST_P(CrashTest, EveryAcknowledgedValueSurvivesAKillAtAnyFileChange) {
    const CrashPath& path = GetParam();
    const fs::path base = root_ / "base";
    fs::create_directories(base);
    const std::map<std::string, int> kept = path.setup(base);

    const DriverRun whole = [&] {
        const fs::path dir = root_ / "whole";
        fs::copy(base, dir, fs::copy_options::recursive);
        return runDriver(dir, 0);
    }();
    ASSERT_EQ(whole.exitCode, 0) << shownLines(whole.lines);
    ASSERT_GT(whole.calls, 0);
    if (!path.recovers) {
        for (const auto& line : whole.lines) EXPECT_THAT(line, Not(HasSubstr("notice"))) << line;
    }

    std::vector<long> points;
    const long step = std::max(1L, whole.calls / kMostKillPoints);
    for (long n = 1; n <= whole.calls; n += step) points.push_back(n);
    if (points.back() != whole.calls) points.push_back(whole.calls);

    for (const long n : points) {
        SCOPED_TRACE("killed before file-changing call " + std::to_string(n) + " of " +
                     std::to_string(whole.calls));
        dir_ = root_ / ("kill-" + std::to_string(n));
        fs::copy(base, dir_, fs::copy_options::recursive);
        const DriverRun run = runDriver(dir_, n);
        ASSERT_TRUE(run.killed) << shownLines(run.lines);

        notices_.clear();
        auto store = open();
        for (const auto& [key, value] : kept) EXPECT_EQ(store->readInt(key), value) << key;
        for (const auto& [key, value] : run.acked) {
            const int stored = store->readInt(key);
            const bool landedInFlight =
                run.inFlight && run.inFlight->first == key && run.inFlight->second == stored;
            if (!landedInFlight) {
                EXPECT_EQ(stored, value) << key;
            }
        }
        for (const auto& line : notices_) {
            EXPECT_TRUE(path.recovers) << "a notice after a kill on a plain path: " << line;
            EXPECT_THAT(line, HasSubstr("restored the settings from the backup"));
            for (const char* never : {"start fresh", "holds no settings", "no longer has",
                                      "does not belong", "backup was not refreshed"}) {
                EXPECT_THAT(line, Not(HasSubstr(never)));
            }
        }
        // Settled: the next start has nothing to say, and the backup holds what must survive.
        store.reset();
        notices_.clear();
        open();
        EXPECT_TRUE(notices_.empty()) << notices_.front();
        const RawStore saved = readRaw(backup());
        EXPECT_EQ(saved.version, SqliteSettings::kSchemaVersion);
        for (const auto& [key, value] : kept) {
            EXPECT_THAT(saved.rows,
                        ::testing::Contains(std::pair<std::string, std::int32_t>(key, value)));
        }
        fs::remove_all(dir_);
        if (HasFatalFailure() || HasNonfatalFailure()) break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Paths, CrashTest,
    ::testing::Values(
        CrashPath{"FirstStart", [](const fs::path&) { return std::map<std::string, int>{}; },
                  false},
        CrashPath{"BackupAndWrites", goodStore, false},
        CrashPath{"DamagedStore",
                  [](const fs::path& dir) {
                      auto kept = goodStore(dir);
                      writeBytes(dir / "settings.db", "this is not a database");
                      return kept;
                  },
                  true},
        CrashPath{"MissingStore",
                  [](const fs::path& dir) {
                      auto kept = goodStore(dir);
                      fs::remove(dir / "settings.db");
                      return kept;
                  },
                  true},
        CrashPath{"EmptyStore",
                  [](const fs::path& dir) {
                      auto kept = goodStore(dir);
                      fs::resize_file(dir / "settings.db", 0);
                      return kept;
                  },
                  true},
        CrashPath{"FirstFormatUpgrade",
                  [](const fs::path& dir) {
                      writeFirstFormatStore(dir / "settings.db", {{"Score", 42}, {"lev2", 2}});
                      return std::map<std::string, int>{{"Score", 42}, {"lev2", 2}};
                  },
                  false}),
    [](const auto& c) { return std::string(c.param.name); });

}  // namespace
}  // namespace aisle
