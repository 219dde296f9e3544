// The real executable in a real window under Xvfb: it opens, runs the game for two seconds of
// game time, saves a screenshot and quits; the picture is the game, not an empty window.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "png_reader.h"
#include "window/programs.h"

namespace aisle::sdl {
namespace {

namespace fs = std::filesystem;

using windowtest::onPath;
using windowtest::run;

TEST(WindowSmoke, TheGameOpensAWindowAndItsScreenshotIsNotBlank) {
    if (!onPath("xvfb-run"))
        GTEST_SKIP() << "xvfb-run not found: install the Debian package xvfb for the window test";
    char pattern[] = "/tmp/aisle-window-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const fs::path dir = pattern;
    // Gone afterwards, whatever happens, unless the test failed: then it is kept for a look.
    struct Cleanup {
        fs::path dir;
        ~Cleanup() {
            std::error_code ec;
            if (::testing::Test::HasFailure())
                std::cerr << "kept for a look: " << dir << '\n';
            else
                fs::remove_all(dir, ec);
        }
    } cleanup{dir};
    const std::string shot = (dir / "shot.png").string();
    // In a sanitizer build the GL driver's allocations outlive its unloading, where no
    // suppression can name them; this process checks our own code for leaks instead.
    const char* asan = std::getenv("ASAN_OPTIONS");
    ::setenv("ASAN_OPTIONS", (std::string(asan ? asan : "") + ":detect_leaks=0").c_str(), 1);
    const int status =
        run({"xvfb-run", "-a", "-s", "-screen 0 1280x720x24", AISLE_SERVICE_EXE, "--data-dir",
             (dir / "data").string(), "--screenshot", shot, "--at", "2", "--quiet"});
    EXPECT_EQ(status, 0);
    pngcheck::Image img;
    std::string why;
    ASSERT_TRUE(pngcheck::readPng(shot, img, why)) << why;
    EXPECT_EQ(img.width, 1280);
    EXPECT_EQ(img.height, 720);
    // Not blank: many colours (text edges, panels), none of them nearly everywhere.
    std::map<std::uint32_t, std::size_t> colours;
    for (std::size_t i = 0; i + 2 < img.rgb.size(); i += 3)
        ++colours[std::uint32_t(img.rgb[i]) << 16 | std::uint32_t(img.rgb[i + 1]) << 8 |
                  img.rgb[i + 2]];
    std::size_t most = 0;
    for (const auto& [c, n] : colours) most = std::max(most, n);
    EXPECT_GT(colours.size(), 16u);
    EXPECT_LT(double(most) / (double(img.rgb.size()) / 3), 0.9);
}

}  // namespace
}  // namespace aisle::sdl
