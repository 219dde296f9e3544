#include <iostream>
#include <optional>

#include "app/options.h"
#include "app/run.h"
#ifdef AISLE_WINDOW_LINKED
#include "app/run_window.h"
#endif
#include "app/settings_command.h"
#include "app/window_module.h"
#include "platform/sqlite_settings.h"

int main(int argc, char** argv) {
    aisle::app::Options options;
    if (auto status = aisle::app::parseOptions(argc, argv, options)) return *status;
    if (options.settingsCommand) {
        try {
            auto dir = aisle::dataDirectory(
                options.dataDir.empty() ? std::nullopt
                                        : std::optional<std::filesystem::path>(options.dataDir));
            return aisle::runSettingsCommand(dir, options.settingsWords, options.yes, std::cout,
                                             std::cerr);
        } catch (const std::exception& e) {
            std::cerr << "aisle-service: " << e.what() << '\n';
            return 1;
        }
    }
    // A refusal nobody below could handle (a scene that cannot be built, say) ends the run with
    // its message and exit 1, not an abort.
    try {
#if defined(AISLE_WINDOW_LINKED)
        // The browser's page is the window: always there, linked in.
        if (!options.headless && options.scenario.empty()) return aisle::app::runWindowed(options);
#elif defined(AISLE_WINDOW_BACKEND)
        if (aisle::app::wantsWindow(options))
            return aisle::app::runWindowModule(options, std::cerr);
#endif
        if (!options.screenshotPath.empty()) {
            std::cerr << "aisle-service: --screenshot needs the window (a build with it, and no "
                         "--scenario)\n";
            return 2;
        }
        return aisle::app::runHeadless(options);
    } catch (const std::exception& e) {
        std::cerr << "aisle-service: error: " << e.what() << '\n';
        return 1;
    }
}
