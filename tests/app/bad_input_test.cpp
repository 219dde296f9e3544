// The real executable given bad flags and bad files: each is refused with its exit status and
// one line saying what is wrong, promptly (a value that hung the run fails by the deadline).
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/executable.h"

namespace aisle {
namespace {

namespace fs = std::filesystem;
using apptest::runProgram;
using apptest::TempDir;

// Files a case can name: "{dir}" in an argument becomes the case's own directory.
void makeFiles(const fs::path& dir) {
    // The file has content but not a single step: a comment, an empty line and a line of spaces.
    std::ofstream(dir / "comments.scn") << "# only a comment\n\n   \n";
    // With "wait " in front this line is 5005 characters, over the limit of 4096.
    std::ofstream(dir / "long.scn") << "wait " << std::string(5000, '1') << "\n";
    // The stream is flushed and closed when this function returns, so the file is complete before
    // the program starts.
    std::ofstream big(dir / "big.scn");
    // Each line is 9 bytes, so the file has 1,260,000 bytes against a limit of 1,048,576. Every
    // line is short, which leaves the total size as the reason to refuse it.
    for (int i = 0; i < 140000; ++i) big << "wait 0.1\n";  // 1.2 MiB
    ::mkfifo((dir / "fifo.scn").c_str(), 0600);
    // A directory can carry a scenario's name too. The pipe above has no writer, so a plain
    // blocking open for reading would hang on it.
    fs::create_directory(dir / "folder.scn");
}

struct BadInput {
    // Becomes part of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    std::vector<std::string> args;
    // 2 for a refused flag or scenario, 1 for a trace that cannot be written.
    int status;
    std::string line;  // the one line on stderr, after "aisle-service: "
};

// GoogleTest finds this by argument lookup and prints the case's name instead of the bytes of the
// struct.
void PrintTo(const BadInput& c, std::ostream* os) {
    *os << c.name;
}

class BadInputTest : public ::testing::TestWithParam<BadInput> {};

// Runs one case from start to end: make the files, fill in the directory, start the program in a
// private environment, then compare the status and both streams exactly.
TEST_P(BadInputTest, IsRefusedWithOneLine) {
    const BadInput& c = GetParam();
    TempDir dir;
    makeFiles(dir.path);
    // Used on the arguments and on the expected line, so both name the same path: "{dir}/fifo.scn"
    // becomes the temporary directory followed by "/fifo.scn". The search restarts after each
    // replacement and ends when no placeholder is left.
    auto fill = [&](std::string a) {
        for (std::size_t at; (at = a.find("{dir}")) != std::string::npos;)
            a.replace(at, 5, dir.path.string());
        return a;
    };
    std::vector<std::string> args{AISLE_SERVICE_EXE};
    // A case that passes its own --data-dir, even an empty one, must not get a second one, or it
    // would no longer test the value it names.
    bool dataDirGiven = false;
    for (const std::string& a : c.args) {
        dataDirGiven |= a == "--data-dir";
        args.push_back(fill(a));
    }
    // Never the real player's store.
    if (!dataDirGiven && !(c.args.size() > 0 && c.args[0] == "settings"))
        args.insert(args.end(), {"--data-dir", (dir.path / "data").string()});
    // Both variables point into the temporary directory, so a program that fell back to a default
    // store would leave its traces there, where the last check looks.
    const auto run =
        runProgram(args, dir.path,
                   {"HOME=" + dir.path.string(), "XDG_DATA_HOME=" + (dir.path / "xdg").string()},
                   std::chrono::seconds(20));
    // Stops here on a timeout, since a killed program has status -1 and comparing it would only
    // add noise.
    ASSERT_FALSE(run.timedOut) << "still running after 20 s";
    EXPECT_EQ(run.status, c.status);
    // The whole stream is compared, so an extra line or a missing line break fails as well.
    EXPECT_EQ(run.err, "aisle-service: " + fill(c.line) + "\n");
    EXPECT_EQ(run.out, "");
    // Nothing was written to the default store either.
    EXPECT_FALSE(fs::exists(dir.path / "xdg"));
}

// Shared endings of the messages; each case puts the flag and the quoted value in front.
const std::string kSeconds = "is not a number of seconds (0 or more) (see --help)";
// The upper bound is the largest unsigned 64-bit value, and the seed case goes one past it.
const std::string kWhole = "is not a whole number (from 0 to 18446744073709551615) (see --help)";
// The lower bound is 1 here, so 0 frames is refused although the whole-number message above allows
// 0.
const std::string kFrames =
    "is not a whole number of frames (from 1 to 18446744073709551615) (see --help)";

// The values sit just outside what can be held or used. 1e400 is beyond a double, whose largest
// value is about 1.8e308, and 99999999999 is beyond a 32-bit integer. The seed of 300 nines must
// be quoted as 40 nines and three dots. Opening /dev/full works but writing to it fails, which
// tests a later failure than the missing folder does. /dev/zero never ends, so it has to be
// refused by its kind and not by reading it.
INSTANTIATE_TEST_SUITE_P(
    Executable, BadInputTest,
    ::testing::Values(
        BadInput{
            "SecondsNaN", {"--headless", "--seconds", "nan"}, 2, "--seconds: \"nan\" " + kSeconds},
        BadInput{"SecondsInfinite",
                 {"--headless", "--seconds", "inf"},
                 2,
                 "--seconds: \"inf\" " + kSeconds},
        BadInput{"SecondsOverflow",
                 {"--headless", "--seconds", "1e400"},
                 2,
                 "--seconds: \"1e400\" " + kSeconds},
        BadInput{"SecondsNegative",
                 {"--headless", "--seconds", "-1"},
                 2,
                 "--seconds: \"-1\" " + kSeconds},
        BadInput{"SplashNegative",
                 {"--headless", "--splash", "-0.5"},
                 2,
                 "--splash: \"-0.5\" " + kSeconds},
        BadInput{"ScreenshotAtNaN",
                 {"--screenshot", "{dir}/shot.png", "--at", "nan"},
                 2,
                 "--at: \"nan\" " + kSeconds},
        BadInput{"FramesPastTheLargest",
                 {"--headless", "--frames", "18446744073709551616"},
                 2,
                 "--frames: \"18446744073709551616\" " + kFrames},
        BadInput{"FramesZero", {"--headless", "--frames", "0"}, 2, "--frames: \"0\" " + kFrames},
        BadInput{
            "FramesFraction", {"--headless", "--frames", "1.5"}, 2, "--frames: \"1.5\" " + kFrames},
        BadInput{"SeedPastTheLargest",
                 {"--headless", "--seed", "18446744073709551616"},
                 2,
                 "--seed: \"18446744073709551616\" " + kWhole},
        BadInput{"SeedNegative", {"--headless", "--seed", "-1"}, 2, "--seed: \"-1\" " + kWhole},
        BadInput{"HugeNumberIsCutShort",
                 {"--headless", "--seed", std::string(300, '9')},
                 2,
                 "--seed: \"" + std::string(40, '9') + "...\" " + kWhole},
        BadInput{"WindowSizePastTheInteger",
                 {"--headless", "--window-size", "99999999999x720"},
                 2,
                 "--window-size: \"99999999999\" is not a width in pixels (from 640 to 16384) "
                 "(see --help)"},
        BadInput{"WindowSizeWithoutX",
                 {"--headless", "--window-size", "720by1280"},
                 2,
                 "--window-size: expected WIDTHxHEIGHT, e.g. 720x1280 (see --help)"},
        BadInput{"DataDirEmpty",
                 {"--headless", "--frames", "1", "--data-dir", ""},
                 2,
                 "--data-dir: the directory is empty (see --help)"},
        BadInput{"SettingsDataDirEmpty",
                 {"settings", "list", "--data-dir", ""},
                 2,
                 "--data-dir: the directory is empty (see --help)"},
        BadInput{"UnknownFlag",
                 {"--headless", "--bogus"},
                 2,
                 "The following argument was not expected: --bogus (see --help)"},
        BadInput{"TraceOnAFullDisk",
                 {"--headless", "--seconds", "1", "--trace", "/dev/full"},
                 1,
                 "cannot write the trace to /dev/full (is the disk full or the pipe closed?)"},
        BadInput{"TraceInAMissingFolder",
                 {"--headless", "--seconds", "1", "--trace", "{dir}/no/trace.jsonl"},
                 1,
                 "cannot write the trace to {dir}/no/trace.jsonl: No such file or directory"},
        BadInput{"ScenarioDevice",
                 {"--headless", "--scenario", "/dev/zero"},
                 2,
                 "scenario file /dev/zero is not a regular file"},
        BadInput{"ScenarioFifo",
                 {"--headless", "--scenario", "{dir}/fifo.scn"},
                 2,
                 "scenario file {dir}/fifo.scn is not a regular file"},
        BadInput{"ScenarioFolder",
                 {"--headless", "--scenario", "{dir}/folder.scn"},
                 2,
                 "scenario file {dir}/folder.scn is not a regular file"},
        BadInput{"ScenarioMissing",
                 {"--headless", "--scenario", "{dir}/missing.scn"},
                 2,
                 "cannot read scenario file {dir}/missing.scn: No such file or directory"},
        BadInput{"ScenarioTooLarge",
                 {"--headless", "--scenario", "{dir}/big.scn"},
                 2,
                 "scenario file {dir}/big.scn is larger than 1024 KiB"},
        BadInput{"ScenarioLineTooLong",
                 {"--headless", "--scenario", "{dir}/long.scn"},
                 2,
                 "{dir}/long.scn:1: the line is longer than 4096 characters"},
        BadInput{"ScenarioWithoutSteps",
                 {"--headless", "--scenario", "{dir}/comments.scn"},
                 2,
                 "{dir}/comments.scn: no steps to run"}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace aisle
