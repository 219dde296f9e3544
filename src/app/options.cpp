#include "app/options.h"

#include <cstdio>
#include <string>

#include <CLI/CLI.hpp>

namespace aisle::app {

std::optional<int> parseOptions(int argc, char** argv, Options& o) {
    CLI::App cli{"Aisle Service: serve every passenger before the countdown runs out."};
    cli.name("aisle-service");
    cli.add_flag("--headless", o.headless, "Run without a window or sound, as fast as possible");
    cli.add_option("--frames", o.frames, "Stop after this many frames")->check(CLI::PositiveNumber);
    cli.add_option("--seconds", o.seconds, "Stop after this many seconds of game time")
        ->check(CLI::NonNegativeNumber);
    cli.add_option("--trace", o.tracePath,
                   "Write what happens as JSON lines to FILE (- for stdout)");
    cli.add_option("--data-dir", o.dataDir, "Keep the saved progress in DIR");
    cli.add_option("--seed", o.seed, "Seed of the game's random numbers");
    cli.add_option("--ads", o.ads,
                   "Whether ads are there to show: always, or never (as if offline)")
        ->check(CLI::IsMember({"always", "never"}));
    cli.add_option("--scenario", o.scenario, "Play a scenario file and check what it expects")
        ->check(CLI::ExistingFile);
    cli.add_option("--start-scene", o.startScene, "Start in this scene instead of the splash");
    cli.add_option_function<std::string>(
           "--window-size",
           [&o](const std::string& v) {
               int w = 0, h = 0;
               char x = 0, extra = 0;
               if (std::sscanf(v.c_str(), "%d%c%d%c", &w, &x, &h, &extra) != 3 || x != 'x')
                   throw CLI::ValidationError("--window-size",
                                              "expected WIDTHxHEIGHT, e.g. 720x1280");
               if (w < kMinScreenWidth || h < kMinScreenHeight || w > 16384 || h > 16384)
                   throw CLI::ValidationError("--window-size",
                                              "at least " + std::to_string(kMinScreenWidth) + "x" +
                                                  std::to_string(kMinScreenHeight) +
                                                  ", at most 16384x16384");
               o.screenWidth = w;
               o.screenHeight = h;
           },
           "Window size WIDTHxHEIGHT at the start (headless: the screen the interface fits)")
        ->type_name("WxH");
    cli.add_flag("--quiet", o.quiet, "Print only errors");
    cli.add_flag("--autoplay", o.autoplay,
                 "Play the whole game by itself and tell what happens (exit 0 when all went well)")
        ->excludes("--scenario");
    auto* shot = cli.add_option("--screenshot", o.screenshotPath,
                                "Save the window as a PNG FILE (at --at seconds), then quit");
    shot->excludes("--headless");
    cli.add_option("--at", o.screenshotAt, "Game time in seconds of the --screenshot (default 0)")
        ->check(CLI::NonNegativeNumber)
        ->needs(shot);

    CLI::App* settings = cli.add_subcommand(
        "settings", "Look at or change the saved progress: list | get KEY | set KEY VALUE | reset");
    settings->add_option("words", o.settingsWords, "list | get KEY | set KEY VALUE | reset")
        ->required();
    settings->add_flag("--yes", o.yes, "Confirm reset");
    settings->add_option("--data-dir", o.dataDir, "Keep the saved progress in DIR");
    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return cli.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return cli.exit(e);
    } catch (const CLI::ParseError& e) {
        cli.exit(e);
        return 2;
    }
    o.settingsCommand = settings->parsed();
    return std::nullopt;
}

}  // namespace aisle::app
