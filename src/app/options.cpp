/*
 * Declares the command line to CLI11, lets it split the arguments, then converts and checks the
 * numbers itself. Plain flags and texts land in Options during the parse, while most numbers wait
 * as text in NumberTexts until it has succeeded. Problems leave through usageError as one line and
 * status 2; a nullopt means the run may go on. After a refusal Options may be partly filled.
 */
#include "app/options.h"

#include <string>

#include <CLI/CLI.hpp>
#include <iostream>

#include "app/numbers.h"

namespace aisle::app {

namespace {

// One line for the player: CLI11's messages may span lines.
int usageError(std::string message) {
    for (char& c : message)
        if (c == '\n') c = ' ';
    std::cerr << "aisle-service: " << message << " (see --help)\n";
    return 2;
}

// The flags whose values are numbers, read by our own reader after CLI11 has split the line:
// CLI11's own checks let NaN through and print their bounds as 300-digit numbers.
struct NumberTexts {
    std::string frames, seconds, seed, at, splash;
};

// Reads one flag's text and puts the flag's name before the refusal, as in: --at: "soon" is not a
// number of seconds (0 or more). On failure out keeps what it had. Out is a type of its own so
// that a double can go into an optional<double>.
template <class T, class Out>
bool convert(const std::string& flag, const std::string& text, const NumberRule<T>& rule, Out& out,
             std::string& error) {
    auto v = readNumber(text, rule, error);
    if (!v)
        error = flag + ": " + error;
    else
        out = *v;
    return v.has_value();
}

}  // namespace

std::optional<int> parseOptions(int argc, char** argv, Options& o) {
    CLI::App cli{"Aisle Service: serve every passenger before the countdown runs out."};
    cli.name("aisle-service");
    NumberTexts numbers;
    cli.add_flag("--headless", o.headless, "Run without a window or sound, as fast as possible");
    auto* frames =
        cli.add_option("--frames", numbers.frames, "Stop after this many frames")->type_name("N");
    auto* seconds =
        cli.add_option("--seconds", numbers.seconds, "Stop after this many seconds of game time")
            ->type_name("S");
    cli.add_option("--trace", o.tracePath,
                   "Write what happens as JSON lines to FILE (- for stdout)");
    auto* dataDir = cli.add_option("--data-dir", o.dataDir, "Keep the saved progress in DIR");
    auto* seed =
        cli.add_option("--seed", numbers.seed, "Seed of the game's random numbers")->type_name("N");
    cli.add_option("--ads", o.ads,
                   "Whether ads are there to show: always, or never (as if offline)")
        ->check(CLI::IsMember({"always", "never"}));
    cli.add_option("--scenario", o.scenario, "Play a scenario file and check what it expects");
    cli.add_option("--start-scene", o.startScene, "Start in this scene instead of the splash");
    auto* splash = cli.add_option("--splash", numbers.splash,
                                  "Hold the splash for S seconds of game time (default 5)")
                       ->type_name("S");
    // CLI11 calls this during the parse, so what it throws is caught below as a ParseError and
    // becomes a usage line.
    cli.add_option_function<std::string>(
           "--window-size",
           [&o](const std::string& v) {
               // The first x splits the text: 720x1280 gives 720 and 1280. In 720x1280x2 the
               // height would be "1280x2", which readNumber refuses for its trailing text.
               const std::size_t x = v.find('x');
               if (x == std::string::npos)
                   throw CLI::ValidationError("--window-size",
                                              "expected WIDTHxHEIGHT, e.g. 720x1280");
               const NumberRule<long long> width{kMinScreenWidth, 16384, false,
                                                 "a width in pixels"};
               const NumberRule<long long> height{kMinScreenHeight, 16384, false,
                                                  "a height in pixels"};
               std::string error;
               // The height is read only after a good width, so error holds the first complaint
               // and is not overwritten.
               const auto w = readNumber(std::string_view(v).substr(0, x), width, error);
               const auto h =
                   w ? readNumber(std::string_view(v).substr(x + 1), height, error) : std::nullopt;
               if (!w || !h) throw CLI::ValidationError("--window-size", error);
               // The casts lose nothing, as both rules stop at 16384. Both halves are stored after
               // both have passed, so a bad height leaves the old width in place.
               o.screenWidth = static_cast<int>(*w);
               o.screenHeight = static_cast<int>(*h);
           },
           "Window size WIDTHxHEIGHT at the start (headless: the screen the interface fits)")
        ->type_name("WxH");
    cli.add_flag("--quiet", o.quiet, "Print only errors");
    cli.add_flag("--autoplay", o.autoplay,
                 "Play the whole game by itself and tell what happens (exit 0 when all went well)")
        ->excludes("--scenario");
    cli.add_flag("--open-links", o.openLinks,
                 "Open web links with the desktop's opener also headless and in the autoplay (a "
                 "window run a person plays always does)");
    auto* shot = cli.add_option("--screenshot", o.screenshotPath,
                                "Save the window as a PNG FILE (at --at seconds), then quit");
    shot->excludes("--headless");
    // needs(shot) makes --at without --screenshot a parse error, so a time cannot be given that
    // nothing would use.
    auto* at =
        cli.add_option("--at", numbers.at, "Game time in seconds of the --screenshot (default 0)")
            ->type_name("S")
            ->needs(shot);

    CLI::App* settings = cli.add_subcommand(
        "settings", "Look at or change the saved progress: list | get KEY | set KEY VALUE | reset");
    settings->add_option("words", o.settingsWords, "list | get KEY | set KEY VALUE | reset")
        ->required();
    settings->add_flag("--yes", o.yes, "Confirm reset");
    // Declared again so that the flag also works after the word settings. Both declarations write
    // the same field, which is why the check for an empty directory asks both counts.
    auto* settingsDataDir =
        settings->add_option("--data-dir", o.dataDir, "Keep the saved progress in DIR");
    // The help exceptions derive from ParseError, so they have to be caught first; otherwise
    // --help would be reported as bad usage with status 2. For them cli.exit prints the help text
    // and gives the status.
    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return cli.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return cli.exit(e);
    } catch (const CLI::ParseError& e) {
        return usageError(e.what());
    }
    o.settingsCommand = settings->parsed();

    // An empty directory would quietly mean the default one: the player's real progress.
    if ((dataDir->count() > 0 || settingsDataDir->count() > 0) && o.dataDir.empty())
        return usageError("--data-dir: the directory is empty");
    std::string error;
    // The least count is 1, so --frames 0 is refused, while --seconds 0 passes its rule below.
    const NumberRule<std::uint64_t> frameRule{1, std::numeric_limits<std::uint64_t>::max(), false,
                                              "a whole number of frames"};
    const NumberRule<double> secondsRule{0, std::numeric_limits<double>::max(), false,
                                         "a number of seconds"};
    const NumberRule<std::uint64_t> seedRule{0, std::numeric_limits<std::uint64_t>::max(), false,
                                             "a whole number"};
    // count() tells a flag that was given from one that was not. A flag left out skips its
    // conversion, so the optionals stay unset and the seed keeps its default of 1. The checks stop
    // at the first bad value.
    if (frames->count() > 0 && !convert("--frames", numbers.frames, frameRule, o.frames, error))
        return usageError(error);
    if (seconds->count() > 0 &&
        !convert("--seconds", numbers.seconds, secondsRule, o.seconds, error))
        return usageError(error);
    if (seed->count() > 0 && !convert("--seed", numbers.seed, seedRule, o.seed, error))
        return usageError(error);
    if (at->count() > 0 && !convert("--at", numbers.at, secondsRule, o.screenshotAt, error))
        return usageError(error);
    if (splash->count() > 0 &&
        !convert("--splash", numbers.splash, secondsRule, o.splashSeconds, error))
        return usageError(error);
    return std::nullopt;
}

}  // namespace aisle::app
