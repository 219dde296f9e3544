#include "app/run.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>

#include "app/autoplay.h"
#include "app/input_steps.h"
#include "app/scenario.h"
#include "app/steer_steps.h"
#include "app/walk_steps.h"
#include "content/scenes.h"
#include "flow/keys.h"
#include "flow/main_menu.h"
#include "flow/splash.h"
#include "monetization/advertising_service.h"
#include "platform/engine.h"
#include "platform/install.h"
#include "platform/sqlite_settings.h"
#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include "platform/synced_settings.h"
#endif
#include "platform/ui/ui_system.h"
#include "platform/url_opener.h"

namespace aisle::app {

namespace {
constexpr double kFrame = 1.0 / 60.0;

#ifdef __EMSCRIPTEN__
// One copy at a time; changes made while one runs are taken by one more after it.
// Module.saves.busy tells the page whether the latest change is stored yet.
// clang-format off
EM_JS(void, copyToBrowserStorage, (), {
    const saves = Module.saves || (Module.saves = { busy: false, again: false });
    if (saves.busy) { saves.again = true; return; }
    saves.busy = true;
    const copy = () => FS.syncfs(false, (e) => {
        if (e) console.warn('aisle-service: progress not saved in the browser: ' + e);
        if (saves.again) { saves.again = false; copy(); } else saves.busy = false;
    });
    copy();
});
// clang-format on
#endif
// A scenario that has not finished after this much game time is stuck.
constexpr double kScenarioWatchdog = 3600;
}  // namespace

std::unique_ptr<Engine> makeEngine(const Options& o, std::ostream& err, bool window) {
    EngineConfig config;
    config.seed = o.seed;
    // A person playing in the window gets the pages; the autoplay's presses are only a show.
    if ((window && !o.autoplay) || o.openLinks)
#ifdef __EMSCRIPTEN__
        config.urlLauncher = std::make_unique<PageUrlLauncher>();
#else
        config.urlLauncher = std::make_unique<SystemUrlLauncher>();
#endif
    else
        config.urlLauncher = std::make_unique<RefusingUrlLauncher>(
            std::string(o.autoplay ? "the autoplay" : "a headless run") +
            " opens no web page (--open-links opens them)");
    try {
        auto dir = dataDirectory(
            o.dataDir.empty() ? std::nullopt : std::optional<std::filesystem::path>(o.dataDir));
        config.dataDir = dir.string();
        config.settings = SqliteSettings::open(
            dir, [&err](std::string_view line) { err << "aisle-service: " << line << '\n'; });
#ifdef __EMSCRIPTEN__
        // The page's files live in memory: each change is copied to the browser's storage.
        config.settings =
            std::make_unique<SyncedSettings>(std::move(config.settings), copyToBrowserStorage);
        // Opening refreshed the backup (or restored the store from it) in memory only: without
        // this copy a store spoilt before the next change would be restored from the backup
        // an earlier start left, losing whatever was won since.
        copyToBrowserStorage();
#endif
    } catch (const std::exception& e) {
        err << "aisle-service: " << e.what() << '\n';
        return nullptr;
    }
    auto engine = std::make_unique<Engine>(std::move(config));
    if (!o.tracePath.empty()) {
        if (o.tracePath == "-") {
            engine->trace().setOutput(&std::cout);
        } else {
            auto file = std::make_unique<std::ofstream>(o.tracePath, std::ios::trunc);
            if (!*file) {
                err << "aisle-service: cannot write the trace to " << o.tracePath << ": "
                    << std::strerror(errno) << '\n';
                return nullptr;
            }
            engine->trace().setOutput(std::move(file));
        }
    }
    // The autoplay tells its own story; the log's chatter would drown it.
    const LogLevel least = o.quiet      ? LogLevel::Error
                           : o.autoplay ? LogLevel::Warning
                                        : LogLevel::Info;
    engine->log().addSink([&err, least](LogLevel level, std::string_view line) {
        if (level < least) return;
        if (level == LogLevel::Debug) return;
        err << "[" << levelName(level) << "] " << line << '\n';
    });
    installGame(*engine, o);
    return engine;
}

void installGame(Engine& engine, const Options& o) {
    installSubsystems(engine);
    // The window reports its own size once open; until then (and headless) this is the screen.
    if (Ui* ui = engine.subsystem<Ui>()) ui->setScreen({o.screenWidth, o.screenHeight});
    if (auto fill = parseAdFill(o.ads)) engine.addSubsystem<AdSettings>().fill = fill;
    if (o.splashSeconds) engine.addSubsystem<SplashHold>().seconds = *o.splashSeconds;
    content::install(engine);
    applyStoredSound(engine);
}

bool traceWritten(Engine& engine, const Options& o, std::ostream& err) {
    if (!engine.trace().outputFailed()) return true;
    err << "aisle-service: cannot write the trace to "
        << (o.tracePath == "-" ? std::string("stdout") : o.tracePath)
        << " (is the disk full or the pipe closed?)\n";
    return false;
}

void registerSteps(StepRegistry& registry) {
    registerInputSteps(registry);
    registerWalkSteps(registry);
    registerSteerSteps(registry);
    registerAutoplaySteps(registry);
}

bool startFirstScene(Engine& engine, const Options& o, std::ostream& err) {
    const std::string first = o.startScene.empty() ? std::string(scenes::Splash) : o.startScene;
    if (!engine.hasScene(first)) {
        err << "aisle-service: no scene named \"" << first << "\"\n";
        return false;
    }
    engine.startWith(first);
    return true;
}

namespace {

// Plays frames until the run ends; the exit status.
int playHeadless(Engine& engine, const Options& o, ScenarioPlayer* scenario) {
    while (!engine.quitRequested()) {
        // A trace that cannot be written is a failed run, whatever the scenario says.
        if (engine.trace().outputFailed()) return 1;
        const Time& t = engine.time();
        if (scenario) {
            StepOutcome out = scenario->poll(engine);
            if (out.kind == StepOutcome::Done) {
                if (o.autoplay)
                    std::cout << "autoplay: everything went as expected (" << t.unscaledTime
                              << " s of game time)\n";
                else if (!o.quiet)
                    std::cout << "scenario passed: " << scenario->stepCount() << " steps in "
                              << t.unscaledTime << " s of game time\n";
                return 0;
            }
            if (out.kind == StepOutcome::Failed || t.unscaledTime > kScenarioWatchdog) {
                std::cerr << "scenario failed at " << scenario->currentStep() << '\n'
                          << "  expected: " << (out.expected.empty() ? "to finish" : out.expected)
                          << '\n'
                          << "  seen:     " << (out.seen.empty() ? "still running" : out.seen)
                          << '\n'
                          << "  at " << t.unscaledTime << " s, frame " << t.frameCount << ", scene "
                          << engine.currentScene() << '\n'
                          << "  trace tail:\n";
                for (const auto& line : engine.trace().tail()) std::cerr << "    " << line << '\n';
                return 1;
            }
        }
        if (o.frames && t.frameCount >= *o.frames) break;
        if (o.seconds && t.unscaledTime + 1e-9 >= *o.seconds) break;
        engine.frame(kFrame);
    }
    if (scenario) {
        std::cerr << "scenario stopped before its end at " << scenario->currentStep() << '\n';
        return 1;
    }
    return 0;
}

}  // namespace

int runHeadless(const Options& o) {
    std::unique_ptr<ScenarioPlayer> scenario;
    StepRegistry steps;
    registerSteps(steps);
    if (!o.scenario.empty() || o.autoplay) {
        try {
            scenario = o.autoplay ? std::make_unique<ScenarioPlayer>(
                                        steps, "autoplay", autoplayScriptFor(o.startScene))
                                  : std::make_unique<ScenarioPlayer>(steps, o.scenario);
        } catch (const ScenarioError& e) {
            std::cerr << "aisle-service: " << e.what() << '\n';
            return 2;
        }
    }
    auto engine = makeEngine(o, std::cerr, false);
    if (!engine) return 1;
    if (!startFirstScene(*engine, o, std::cerr)) return 2;
    const int status = playHeadless(*engine, o, scenario.get());
    std::cout.flush();
    if (!traceWritten(*engine, o, std::cerr)) return 1;
    return status;
}

}  // namespace aisle::app
