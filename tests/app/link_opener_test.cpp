// Web links reach the desktop's opener for real: a stand-in opener (a script named xdg-open)
// records what it was given and which descriptors it got, so no browser ever opens.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/executable.h"
#include "platform/url_opener.h"

namespace aisle {
namespace {

namespace fs = std::filesystem;
using apptest::readFile;
using apptest::runProgram;
using apptest::TempDir;

// Writes xdg-open into `dir`: it records its arguments and descriptors beside itself, then,
// when `waitFor` is given, waits (at most 10 s) for that file before it exits with `status`.
fs::path writeStandIn(const fs::path& dir, int status = 0, const std::string& waitFor = {}) {
    const fs::path script = dir / "xdg-open";
    std::ofstream out(script);
    out << "#!/bin/sh\n"
        << "printf '%s\\n' \"$@\" > '" << (dir / "args").string()
        << "'\n"
        // exec: a plain redirection would have the shell keep a copy of its stdout open.
        << "exec > '" << (dir / "fds").string() << "'\n"
        << "ls -l /proc/$$/fd/\n";
    if (!waitFor.empty())
        out << "i=0; while [ ! -e '" << waitFor << "' ]; do i=$((i+1)); "
            << "[ $i -gt 200 ] && exit 7; sleep 0.05; done\n";
    out << "exit " << status << "\n";
    out.close();
    fs::permissions(script, fs::perms::owner_all);
    return script;
}

// Collects until every opener has ended (bounded); the failures seen.
std::vector<UrlOpenFailure> reapAll(SystemUrlLauncher& launcher) {
    std::vector<UrlOpenFailure> failed;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (launcher.running() > 0 && std::chrono::steady_clock::now() < until) {
        launcher.collectFailures(failed);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return failed;
}

TEST(SystemUrlLauncher, TheOpenerGetsTheAddressAndOnlyTheStandardDescriptors) {
    TempDir dir;
    SystemUrlLauncher launcher(writeStandIn(dir.path).string());
    // A descriptor the game holds without close-on-exec must still not reach the opener.
    const fs::path marker = dir.path / "leak-marker";
    std::ofstream(marker) << "x";
    const int leaked = ::open(marker.c_str(), O_RDONLY);
    ASSERT_GE(leaked, 3);
    const UrlOpenResult r = launcher.launch("https://example.com/a?b=c&d=e");
    ::close(leaked);
    EXPECT_TRUE(r.opened) << r.reason;
    EXPECT_TRUE(reapAll(launcher).empty());
    EXPECT_EQ(launcher.running(), 0u);

    EXPECT_EQ(readFile(dir.path / "args"), "https://example.com/a?b=c&d=e\n");
    std::istringstream fds(readFile(dir.path / "fds"));
    std::set<int> numbers;
    for (std::string line; std::getline(fds, line);) {
        // "lr-x------ 1 user group 64 Dec 1 12:00 3 -> /path"
        const std::size_t arrow = line.find(" -> ");
        if (arrow == std::string::npos) continue;
        const std::size_t space = line.rfind(' ', arrow - 1);
        const int fd = std::stoi(line.substr(space + 1, arrow - space - 1));
        const std::string target = line.substr(arrow + 4);
        numbers.insert(fd);
        // Beyond the standard three only the shell's own hold on its script may be open.
        if (fd > 2) {
            EXPECT_EQ(target, (dir.path / "xdg-open").string()) << line;
        }
    }
    EXPECT_TRUE(numbers.count(0) && numbers.count(1) && numbers.count(2));
}

TEST(SystemUrlLauncher, DoesNotWaitForTheOpenerAndReportsItsFailureLater) {
    TempDir dir;
    const fs::path go = dir.path / "go";
    // The opener exits 3 only once the test has got control back: a launch that waited for
    // it would see it give up (status 7) instead.
    SystemUrlLauncher launcher(writeStandIn(dir.path, 3, go.string()).string());
    const UrlOpenResult r = launcher.launch("https://example.com/");
    EXPECT_TRUE(r.opened);
    EXPECT_EQ(launcher.running(), 1u);
    std::vector<UrlOpenFailure> early;
    launcher.collectFailures(early);
    EXPECT_TRUE(early.empty());
    std::ofstream(go) << "";
    const auto failed = reapAll(launcher);
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].url, "https://example.com/");
    EXPECT_EQ(failed[0].reason, (dir.path / "xdg-open").string() + " exited with status 3");
}

TEST(SystemUrlLauncher, AMissingOpenerIsNotOpenedAndSaysWhy) {
    SystemUrlLauncher launcher("aisle-no-such-opener");
    const UrlOpenResult r = launcher.launch("https://example.com/");
    EXPECT_FALSE(r.opened);
    EXPECT_EQ(r.reason, "cannot start aisle-no-such-opener: No such file or directory");
    EXPECT_EQ(launcher.running(), 0u);
}

// The "url" lines of a trace file.
std::vector<nlohmann::json> urlEvents(const fs::path& trace) {
    std::vector<nlohmann::json> out;
    std::istringstream in(readFile(trace));
    for (std::string line; std::getline(in, line);) {
        auto j = nlohmann::json::parse(line);
        if (j["ev"] == "url") out.push_back(j);
    }
    return out;
}

const std::string kStore = "https://aisle-service.example/store/aisle-service?hl=en&gl=US";

struct LinkRun {
    const char* name;
    std::vector<std::string> flags;
    int standInStatus;
    std::string until;                   // what the run waits for after the press
    std::vector<nlohmann::json> traced;  // without t and frame
    bool openerRan;
};

void PrintTo(const LinkRun& c, std::ostream* os) {
    *os << c.name;
}

class RateUsTest : public ::testing::TestWithParam<LinkRun> {};

// "Rate us" in the main menu of the real game, headless, with the stand-in first on PATH.
TEST_P(RateUsTest, TheTraceSaysWhatBecameOfTheLink) {
    const LinkRun& c = GetParam();
    TempDir dir;
    writeStandIn(dir.path, c.standInStatus);
    const fs::path scenario = dir.path / "rate.scn";
    std::ofstream(scenario) << "wait-until scene MainMenu timeout 10\n"
                               "press MainMenu/Canvas/RateUs\n"
                            << c.until << "\n";
    const fs::path trace = dir.path / "trace.jsonl";
    std::vector<std::string> args{AISLE_SERVICE_EXE,
                                  "--headless",
                                  "--quiet",
                                  "--scenario",
                                  scenario.string(),
                                  "--data-dir",
                                  (dir.path / "data").string(),
                                  "--trace",
                                  trace.string()};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    const char* path = std::getenv("PATH");
    const auto run = runProgram(args, dir.path,
                                {"PATH=" + dir.path.string() + ":" + (path ? path : "/usr/bin")});
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<nlohmann::json> seen = urlEvents(trace);
    for (auto& j : seen) {
        j.erase("t");
        j.erase("frame");
    }
    EXPECT_EQ(seen, c.traced);
    EXPECT_EQ(fs::exists(dir.path / "args"), c.openerRan);
    if (c.openerRan) {
        EXPECT_EQ(readFile(dir.path / "args"), kStore + "\n");
    }
}

const std::string kHeadless = "a headless run opens no web page (--open-links opens them)";

INSTANTIATE_TEST_SUITE_P(
    Executable, RateUsTest,
    ::testing::Values(
        LinkRun{"HeadlessOpensNothing",
                {},
                0,
                "wait 1",
                {{{"ev", "url"}, {"url", kStore}, {"opened", false}, {"reason", kHeadless}}},
                false},
        LinkRun{"OpenLinksRunsTheOpener",
                {"--open-links"},
                0,
                "wait 1",
                {{{"ev", "url"}, {"url", kStore}, {"opened", true}}},
                true},
        // The opener ends in wall time, many headless frames after the press.
        LinkRun{"AFailingOpenerIsTracedAsNotOpened",
                {"--open-links"},
                4,
                "wait-until log \"could not open " + kStore +
                    ": xdg-open exited with status 4\" timeout 3000",
                {{{"ev", "url"}, {"url", kStore}, {"opened", true}},
                 {{"ev", "url"},
                  {"url", kStore},
                  {"opened", false},
                  {"reason", "xdg-open exited with status 4"}}},
                true}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace aisle
