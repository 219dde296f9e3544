// The fonts from their Debian packages: text and the game's pictures render, and a missing font is
// one clear line naming its package, never a crash.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "content/assets.h"
#include "platform/assets.h"
#include "platform/log.h"
#include "platform/sdl/fonts.h"

namespace aisle::sdl {
namespace {

// These tests give Fonts different files and check what it renders and what it logs. Missing fonts
// must leave it usable but empty-handed, the real ones must wrap text and give coloured pictures,
// and a file of baked pictures can take the emoji font's place. The check for installed files lets
// the rendering test skip on a machine without the fonts. The baked-picture tests write their
// files into a temporary directory, and the damaged ones are made by changing a copy of a good
// file's bytes.
bool installed(const std::string& path) {
    return std::filesystem::is_regular_file(path);
}

TEST(Fonts, AMissingFontIsOneErrorLineNamingItsPackage) {
    Log log;
    FontPaths paths;
    paths.text = "/nonexistent/DejaVuSans.ttf";
    paths.emoji = "/nonexistent/NotoColorEmoji.ttf";
    // The constructor itself tries both files and logs the failures, the text font's first and
    // then the emoji font's.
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
    // A font that fails to load is logged, so an empty log means that both were taken.
    ASSERT_TRUE(log.lines().empty());
    Bitmap one, wrapped;
    // A box width of 0 means no wrapping: this line comes out wider than the 200 that the next
    // call allows.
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
    // Without this an empty list would skip the loop and pass with nothing tested.
    ASSERT_FALSE(game.pictures.empty());
    for (std::size_t i = 0; i < game.pictures.size(); ++i) {
        SCOPED_TRACE(game.pictures.name(i));
        Bitmap p;
        ASSERT_TRUE(fonts.renderEmoji(game.pictures[i].emoji, p));
        EXPECT_GT(p.width, 64);
        // Some opaque pixel that is not grey: the colour font, not a fallback outline.
        bool coloured = false;
        // Four bytes to a pixel, in the order red, green, blue, alpha; the search ends at the
        // first coloured one.
        for (std::size_t k = 0; k + 3 < p.rgba.size() && !coloured; k += 4) {
            const int r = p.rgba[k], g = p.rgba[k + 1], bl = p.rgba[k + 2], a = p.rgba[k + 3];
            // An opaque pixel of 200, 150, 150 counts, with a gap of 50 between red and green;
            // 120, 120, 120 does not.
            coloured = a > 200 && (std::abs(r - g) > 40 || std::abs(g - bl) > 40);
        }
        EXPECT_TRUE(coloured);
    }
}

// A small picture whose every byte says where it is, so a swapped row or channel shows.
Bitmap patterned(int w, int h, int seed) {
    Bitmap b;
    b.width = w;
    b.height = h;
    // The cast wraps at 256. Steps of 7 repeat only after 256 bytes, and the largest picture here
    // has 5 * 4 * 4 = 80, so no two bytes in a picture are equal. With seed 1 the first pixel is
    // 1, 8, 15, 22.
    for (int i = 0; i < w * h * 4; ++i) b.rgba.push_back(static_cast<std::uint8_t>(i * 7 + seed));
    return b;
}

// Gives each test an empty directory of its own, named after the test, and removes it afterwards.
class BakedPicturesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("aisle-baked-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an interrupted run may have left under the same name.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string file(const std::string& name) const { return (dir_ / name).string(); }
    std::filesystem::path dir_;
};

TEST_F(BakedPicturesTest, StandInForTheEmojiFontPixelForPixel) {
    const BakedPictures written{{0x1F9C3, patterned(3, 2, 1)}, {0x1F355, patterned(5, 4, 9)}};
    std::string why;
    ASSERT_TRUE(writeBakedPictures(file("emoji.pictures"), written, why)) << why;
    // Once writing has succeeded, only the finished file is there.
    EXPECT_FALSE(std::filesystem::exists(file("emoji.pictures.part")));

    Log log;
    FontPaths paths;
    paths.text = "/nonexistent/DejaVuSans.ttf";
    // A baked file goes in through the same path as the emoji font. The text font is missing on
    // purpose: pictures must work without it.
    paths.emoji = file("emoji.pictures");
    Fonts fonts(log, paths);
    ASSERT_TRUE(fonts.hasEmoji());
    for (const auto& [codepoint, want] : written) {
        Bitmap got;
        ASSERT_TRUE(fonts.renderEmoji(codepoint, got));
        EXPECT_EQ(got.width, want.width);
        EXPECT_EQ(got.height, want.height);
        EXPECT_EQ(got.rgba, want.rgba);
    }
    Bitmap none;
    EXPECT_FALSE(fonts.renderEmoji(0x1F36A, none));  // not baked: no picture, no crash
}

TEST_F(BakedPicturesTest, ADamagedFileIsRefusedWithItsReason) {
    std::string why;
    ASSERT_TRUE(writeBakedPictures(file("good"), {{0x1F9C3, patterned(4, 4, 3)}}, why)) << why;
    std::ifstream in(file("good"), std::ios::binary);
    const std::string good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Returns a copy of the good file with four bytes replaced, lowest byte first: 100000 is
    // written as A0 86 01 00.
    auto withU32 = [&](std::size_t at, std::uint32_t v) {
        std::string s = good;
        for (int i = 0; i < 4; ++i) s[at + std::size_t(i)] = char((v >> (8 * i)) & 0xff);
        return s;
    };
    // The offsets follow the file's layout: the count of pictures is at byte 8, and the first
    // picture's width is at 16 and its height at 20.
    const struct {
        const char* name;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"cut in the header", good.substr(0, 10), "not a file of baked pictures"},
        {"cut in the pixels", good.substr(0, good.size() - 5), "cut short"},
        {"cut after a count", good.substr(0, 12) + "\x01", "cut short"},
        {"a huge count", withU32(8, 0xffffffffu), "says it holds"},
        {"a huge picture", withU32(16, 100000), "100000x4"},
        {"an empty picture", withU32(20, 0), "4x0"},
        {"bytes left over", good + "x", "more in it"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // The inner block closes the stream, so the bytes are on disk before they are read
            // back; trunc drops the case before.
            std::ofstream out(file("bad"), std::ios::binary | std::ios::trunc);
            out << c.bytes;
        }
        BakedPictures got{{1, patterned(1, 1, 0)}};
        EXPECT_FALSE(readBakedPictures(file("bad"), got, why));
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
        EXPECT_EQ(got.size(), 1u);  // what was there is left as it was
        // With its header cut, a file may not pass for baked pictures at all, so Fonts is asked
        // for the reason only where the file is still recognised.
        if (isBakedPictures(file("bad"))) {
            Log log;
            FontPaths paths;
            paths.text = "/nonexistent/DejaVuSans.ttf";
            paths.emoji = file("bad");
            Fonts fonts(log, paths);
            EXPECT_FALSE(fonts.hasEmoji());
            ASSERT_FALSE(log.lines().empty());
            // The missing text font is logged first, so the reason for the pictures is in the last
            // line.
            EXPECT_NE(log.lines().back().text.find(c.reason), std::string::npos);
        }
    }
}

}  // namespace
}  // namespace aisle::sdl
