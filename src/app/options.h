#pragma once
// What the command line asked for.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace aisle::app {

// The smallest window the game allows: at half the interface's 1280x720 design, its smallest
// text is still 14 px high.
inline constexpr int kMinScreenWidth = 640, kMinScreenHeight = 360;

struct Options {
    bool headless = false;
    std::optional<std::uint64_t> frames;
    std::optional<double> seconds;
    std::string tracePath;  // "-" for stdout
    std::string dataDir;
    std::uint64_t seed = 1;
    std::string ads;  // "always" | "never": whether ads are there to show; empty: the default
    std::string scenario;
    std::string startScene;
    // How long the splash holds, in seconds of game time; unset: the game's own 5 s.
    std::optional<double> splashSeconds;
    bool autoplay = false;  // play the whole game by itself, telling its story
    bool quiet = false;
    // The window's size at the start (headless: the screen the interface is laid out on).
    int screenWidth = 1280, screenHeight = 720;
    // Web links go to the desktop's opener in a window run a person plays; else only with this.
    bool openLinks = false;
    // The window: save it as PNG at this game time, then end the run.
    std::string screenshotPath;
    std::optional<double> screenshotAt;
    // The settings sub-command.
    bool settingsCommand = false;
    std::vector<std::string> settingsWords;
    bool yes = false;
};

// Parses argv. On --help, a bad flag or a bad value it prints and returns the exit status to
// leave with (0 for help, 2 for bad usage); otherwise nullopt and fills `out`.
std::optional<int> parseOptions(int argc, char** argv, Options& out);

}  // namespace aisle::app
