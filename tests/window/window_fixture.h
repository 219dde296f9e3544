#pragma once
// The real game in a real window on a virtual display, driven by real pointer and key events
// (xdotool), watched through its trace and through screenshots of the window (ImageMagick).
// Every program is started with its arguments as given: no shell in between.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "sdl/png_reader.h"
#include "window/programs.h"

namespace aisle::windowtest {

namespace fs = std::filesystem;
using Image = sdl::pngcheck::Image;
using namespace std::chrono_literals;

struct Point {
    int x = 0, y = 0;
};

// The pixels of a screenshot that pass a test, and where they are.
struct Blob {
    std::size_t count = 0;
    int minX = 0, minY = 0, maxX = -1, maxY = -1;
    Point centre() const { return {(minX + maxX) / 2, (minY + maxY) / 2}; }
};

using PixelTest = std::function<bool(int r, int g, int b)>;

inline Blob find(const Image& img, const PixelTest& test, int x0 = 0, int y0 = 0, int w = -1,
                 int h = -1) {
    Blob b;
    const int x1 = w < 0 ? img.width : std::min(img.width, x0 + w);
    const int y1 = h < 0 ? img.height : std::min(img.height, y0 + h);
    for (int y = std::max(0, y0); y < y1; ++y)
        for (int x = std::max(0, x0); x < x1; ++x) {
            const std::size_t i = (std::size_t(y) * std::size_t(img.width) + std::size_t(x)) * 3;
            if (!test(img.rgb[i], img.rgb[i + 1], img.rgb[i + 2])) continue;
            if (b.count++ == 0) {
                b.minX = b.maxX = x;
                b.minY = b.maxY = y;
            }
            b.minX = std::min(b.minX, x);
            b.maxX = std::max(b.maxX, x);
            b.minY = std::min(b.minY, y);
            b.maxY = std::max(b.maxY, y);
        }
    return b;
}

class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display)
            GTEST_SKIP() << "no display: install the Debian package xvfb (the tests start it)";
        for (const char* tool : {"xdotool", "import"})
            if (!onPath(tool))
                GTEST_SKIP() << tool << " not found: install the Debian packages xdotool and "
                             << "imagemagick for the window tests";
        char pattern[] = "/tmp/aisle-window-test-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
    }

    void TearDown() override {
        if (game > 0) {
            ::kill(game, SIGTERM);
            int status = 0;
            waitpid(game, &status, 0);
        }
        if (std::getenv("AISLE_KEEP_WINDOW_TEST") && !dir.empty()) {
            std::cerr << "screenshots and trace kept in " << dir << '\n';
        } else if (HasFailure() && !dir.empty()) {
            std::cerr << "kept for a look: " << dir << "\n  trace tail:\n";
            auto lines = traceLines();
            for (std::size_t i = lines.size() > 15 ? lines.size() - 15 : 0; i < lines.size(); ++i)
                std::cerr << "    " << lines[i] << '\n';
        } else if (!dir.empty()) {
            std::error_code ec;
            fs::remove_all(dir, ec);
        }
    }

    // Starts the game in its window and waits until it is on screen. With `injected`, the game
    // also plays the pad and finger commands send() writes.
    void start(const std::vector<std::string>& extra, bool injected = false) {
        std::vector<std::string> args{AISLE_SERVICE_EXE, "--data-dir", (dir / "data").string(),
                                      "--trace", trace().string()};
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<std::string> env;
        if (injected) env.push_back("AISLE_TEST_INPUT=" + injectedInput().string());
        game = spawn(args, {}, env);
        ASSERT_GT(game, 0);
        const std::string ids = (dir / "window-id").string();
        ASSERT_EQ(run({"timeout", "20", "xdotool", "search", "--sync", "--onlyvisible", "--name",
                       "Aisle Service"},
                      ids),
                  0)
            << "the game's window never showed";
        std::ifstream in(ids);
        in >> window;
        ASSERT_FALSE(window.empty());
        // Keys go to the window with the input focus; there is no window manager to give it.
        run({"xdotool", "windowfocus", "--sync", window});
    }

    fs::path trace() const { return dir / "trace.jsonl"; }
    fs::path injectedInput() const { return dir / "input.txt"; }
    // One command for the game's injected pad and fingers (src/platform/sdl/injected_input.h);
    // waits (wall-clock) until the game has played it, so the next frame sees it (a press and
    // its release played together would cancel out). Whether it was played.
    bool send(const std::string& command, std::chrono::seconds timeout = 10s) {
        const std::string said = "test input: " + command;
        auto played = [&] {
            std::size_t n = 0;
            for (const std::string& l : traceLines()) {
                auto j = nlohmann::json::parse(l, nullptr, false);
                if (!j.is_discarded() && j["ev"] == "log" && j["line"] == said) ++n;
            }
            return n;
        };
        const std::size_t before = played();
        {
            std::ofstream out(injectedInput(), std::ios::app);
            out << command << '\n';
        }
        const auto until = std::chrono::steady_clock::now() + timeout;
        while (played() == before) {
            if (std::chrono::steady_clock::now() >= until) {
                ADD_FAILURE() << "the game never played \"" << command << "\"";
                return false;
            }
            std::this_thread::sleep_for(50ms);
        }
        return true;
    }
    std::vector<std::string> traceLines() const {
        std::vector<std::string> out;
        std::ifstream in(trace());
        for (std::string l; std::getline(in, l);) out.push_back(l);
        return out;
    }
    // Waits (wall-clock) until a trace event matches.
    bool waitForEvent(const std::function<bool(const nlohmann::json&)>& match,
                      std::chrono::seconds timeout) {
        const auto until = std::chrono::steady_clock::now() + timeout;
        do {
            for (const std::string& l : traceLines()) {
                auto j = nlohmann::json::parse(l, nullptr, false);
                if (!j.is_discarded() && match(j)) return true;
            }
            std::this_thread::sleep_for(100ms);
        } while (std::chrono::steady_clock::now() < until);
        return false;
    }
    // The game time of the last trace line (0 before any).
    double gameTime() const {
        const auto lines = traceLines();
        for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
            auto j = nlohmann::json::parse(*it, nullptr, false);
            if (!j.is_discarded() && j.contains("t")) return j["t"].get<double>();
        }
        return 0;
    }
    // Waits (wall-clock, up to the timeout) until the game has run `seconds` more of its own time:
    // a loaded machine runs fewer frames, so a wait for the game to settle is measured in them.
    bool waitGameSeconds(double seconds, std::chrono::seconds timeout = 20s) {
        const double until = gameTime() + seconds;
        return waitForEvent(
            [&](const nlohmann::json& j) {
                return j.contains("t") && j["t"].get<double>() >= until;
            },
            timeout);
    }
    bool waitForScene(const std::string& name, std::chrono::seconds timeout = 15s) {
        return waitForEvent(
            [&](const nlohmann::json& j) { return j["ev"] == "scene" && j["name"] == name; },
            timeout);
    }
    bool waitForText(const std::string& path, const std::string& text,
                     std::chrono::seconds timeout = 15s) {
        return waitForEvent(
            [&](const nlohmann::json& j) {
                return j["ev"] == "text" && j["path"] == path && j["text"] == text;
            },
            timeout);
    }
    bool waitForShown(const std::string& path, std::chrono::seconds timeout = 15s) {
        return waitForEvent(
            [&](const nlohmann::json& j) {
                return j["ev"] == "active" && j["path"] == path && j["value"] == true;
            },
            timeout);
    }

    Image screenshot(const std::string& name) {
        const std::string file = (dir / (name + ".png")).string();
        Image img;
        std::string why;
        EXPECT_EQ(run({"import", "-window", window, "png24:" + file}), 0);
        EXPECT_TRUE(sdl::pngcheck::readPng(file, img, why)) << why;
        return img;
    }

    // Screenshots until one passes `ok` (a loaded machine draws late), or the timeout passes;
    // the last one taken either way, so the test's own checks say what was wrong.
    Image screenshotWhen(const std::string& name, const std::function<bool(const Image&)>& ok,
                         std::chrono::milliseconds timeout = 6000ms) {
        const auto until = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            Image img = screenshot(name);
            if (ok(img) || std::chrono::steady_clock::now() >= until) return img;
            std::this_thread::sleep_for(150ms);
        }
    }
    // Screenshots until at least `least` pixels of the region pass `test`.
    Image screenshotShowing(const std::string& name, const PixelTest& test, std::size_t least,
                            int x0 = 0, int y0 = 0, int w = -1, int h = -1) {
        return screenshotWhen(
            name, [&](const Image& img) { return find(img, test, x0, y0, w, h).count >= least; });
    }

    void click(Point p) {
        run({"xdotool", "mousemove", "--window", window, std::to_string(p.x), std::to_string(p.y),
             "click", "1"});
    }
    void mouseDown(Point p) {
        run({"xdotool", "mousemove", "--window", window, std::to_string(p.x), std::to_string(p.y),
             "mousedown", "1"});
    }
    // Moves a held (or free) mouse there in small steps, as a hand would.
    void glide(Point from, Point to) {
        constexpr int kSteps = 12;
        for (int i = 1; i <= kSteps; ++i) {
            std::this_thread::sleep_for(30ms);
            run({"xdotool", "mousemove", "--window", window,
                 std::to_string(from.x + (to.x - from.x) * i / kSteps),
                 std::to_string(from.y + (to.y - from.y) * i / kSteps)});
        }
    }
    void mouseUp() { run({"xdotool", "mouseup", "1"}); }
    // Presses at `from`, glides to `to` and lets go there.
    void drag(Point from, Point to) {
        mouseDown(from);
        glide(from, to);
        std::this_thread::sleep_for(100ms);
        mouseUp();
    }
    void keyDown(const std::string& key) { run({"xdotool", "keydown", key}); }
    void keyUp(const std::string& key) { run({"xdotool", "keyup", key}); }
    void hold(const std::vector<std::string>& keys, std::chrono::milliseconds howLong) {
        for (const auto& k : keys) keyDown(k);
        std::this_thread::sleep_for(howLong);
        for (const auto& k : keys) keyUp(k);
    }
    // Holds a key until `path` is shown (or the timeout passes); whether it was.
    bool holdUntilShown(const std::string& key, const std::string& path,
                        std::chrono::seconds timeout) {
        keyDown(key);
        const bool shown = waitForShown(path, timeout);
        keyUp(key);
        return shown;
    }

    // Flight 1 with the keys: straight up the aisle to the passenger in the third row, whose
    // demand bubble opens as she stands beside them.
    void walkToFlightOnesPassenger() {
        // Generous: a loaded machine runs fewer, capped frames, so game time lags the clock.
        ASSERT_TRUE(holdUntilShown("Up", "GamePlay/Level1/Canvas/BackGround", 12s))
            << "walking up the aisle never reached the passenger";
    }
    // Once the order is in: back to the galley for the food, then to the trolley by the seat,
    // where the serve panel opens. The camera swung round behind her on the way to the galley,
    // so back up the aisle is towards it.
    void fetchFlightOnesFoodAndWalkToTheTrolley() {
        ASSERT_TRUE(waitForShown("GamePlay/Level1/Cabin/PickFood", 30s));
        ASSERT_TRUE(holdUntilShown("Down", "GamePlay/Level1/Cabin/Trolley1", 20s))
            << "walking back never reached the galley";
        // The camera swings round behind her at the counter; a key pressed while it swings
        // would walk her the way it looked then.
        ASSERT_TRUE(waitGameSeconds(2.5)) << "the game stopped running";
        ASSERT_TRUE(holdUntilShown("Down", "GamePlay/Level1/Canvas/ServePanel", 20s))
            << "walking up never reached the trolley";
    }
    void walkFlightOneToItsServePanel() {
        walkToFlightOnesPassenger();
        if (!HasFatalFailure()) fetchFlightOnesFoodAndWalkToTheTrolley();
    }

    fs::path dir;
    pid_t game = -1;
    std::string window;
};

// The game's colours as the screenshots show them.
inline bool orangeButton(int r, int g, int b) {  // the accent colour of main buttons
    return r > 220 && g > 115 && g < 165 && b < 80;
}
inline bool juiceGreen(int r, int g, int b) {  // the juice box of the juice picture
    return g > 120 && g > r + 50 && g > b + 40;
}
inline bool goodGreen(int r, int g, int b) {  // buttons that go on: Retry, Watch ad
    return r > 40 && r < 75 && g > 150 && g < 185 && b > 70 && b < 100;
}
inline bool starGold(int r, int g, int b) {  // the stars a won flight earned
    return r > 235 && g > 180 && g < 215 && b < 60;
}
inline bool trayBeige(int r, int g, int b) {  // the serve panel's tray
    return r > 225 && r < 245 && g > 212 && g < 232 && b > 185 && b < 210;
}
// The juice in the serve panel's tray (not the green hint banners of the cabin, which show
// over the same part of the screen until the panel is drawn); count 0 while no tray shows.
inline Blob juiceInTheTray(const Image& img) {
    const Blob tray = find(img, trayBeige);
    if (tray.count < 200) return {};
    return find(img, juiceGreen, tray.minX, tray.minY, tray.maxX - tray.minX + 1,
                tray.maxY - tray.minY + 1);
}

}  // namespace aisle::windowtest
