// The fonts from their Debian packages: text and the game's pictures render, and a missing font is
// one clear line naming its package, never a crash.
#include <gtest/gtest.h>

#include <filesystem>

#include "content/assets.h"
#include "platform/assets.h"
#include "platform/log.h"
#include "platform/sdl/fonts.h"

namespace aisle::sdl {
namespace {

bool installed(const std::string& path) {
    return std::filesystem::is_regular_file(path);
}

TEST(Fonts, AMissingFontIsOneErrorLineNamingItsPackage) {
    Log log;
    FontPaths paths;
    paths.text = "/nonexistent/DejaVuSans.ttf";
    paths.emoji = "/nonexistent/NotoColorEmoji.ttf";
    Fonts fonts(log, paths);
    EXPECT_FALSE(fonts.hasText());
    EXPECT_FALSE(fonts.hasEmoji());
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
    EXPECT_NE(log.lines()[0].text.find("fonts-dejavu-core"), std::string::npos);
    EXPECT_NE(log.lines()[1].text.find("fonts-noto-color-emoji"), std::string::npos);
    Bitmap b;
    EXPECT_FALSE(fonts.renderText("Play", 30, 0, TextAlign::Center, b));
    EXPECT_FALSE(fonts.renderEmoji(0x1F355, b));
}

TEST(Fonts, TextWrapsToItsBoxAndPicturesAreInColour) {
    const FontPaths paths;
    if (!installed(paths.text) || !installed(paths.emoji))
        GTEST_SKIP() << "needs fonts-dejavu-core and fonts-noto-color-emoji";
    Log log;
    Fonts fonts(log, paths);
    ASSERT_TRUE(log.lines().empty());
    Bitmap one, wrapped;
    ASSERT_TRUE(fonts.renderText("I would like a juice, please", 28, 0, TextAlign::Center, one));
    ASSERT_TRUE(
        fonts.renderText("I would like a juice, please", 28, 200, TextAlign::Center, wrapped));
    EXPECT_GT(one.width, 200);
    EXPECT_LE(wrapped.width, 200);
    EXPECT_GT(wrapped.height, one.height);  // two lines or more
    EXPECT_GE(one.height, 28);

    // Every picture the game names is drawn from this font.
    Assets game;
    content::registerAssets(game);
    ASSERT_FALSE(game.pictures.empty());
    for (std::size_t i = 0; i < game.pictures.size(); ++i) {
        SCOPED_TRACE(game.pictures.name(i));
        Bitmap p;
        ASSERT_TRUE(fonts.renderEmoji(game.pictures[i].emoji, p));
        EXPECT_GT(p.width, 64);
        // Some opaque pixel that is not grey: the colour font, not a fallback outline.
        bool coloured = false;
        for (std::size_t k = 0; k + 3 < p.rgba.size() && !coloured; k += 4) {
            const int r = p.rgba[k], g = p.rgba[k + 1], bl = p.rgba[k + 2], a = p.rgba[k + 3];
            coloured = a > 200 && (std::abs(r - g) > 40 || std::abs(g - bl) > 40);
        }
        EXPECT_TRUE(coloured);
    }
}

}  // namespace
}  // namespace aisle::sdl
