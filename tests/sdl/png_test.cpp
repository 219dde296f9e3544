// Screenshots: the PNG holds exactly the pixels given; an unwritable path loses nothing.
#include <gtest/gtest.h>

#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/sdl/png_writer.h"
#include "png_reader.h"

namespace aisle::sdl {
namespace {

TEST(PngWriter, WritesPixelsThatReadBackExactly) {
    // Unequal sides, so a swapped width and height would show.
    const int w = 5, h = 3;
    std::vector<std::uint8_t> rgb(w * h * 3);
    // The 45 values all differ, even where they wrap (44 * 7 = 308 is stored as 52), so a swapped
    // channel or shifted row can't pass unnoticed.
    for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<std::uint8_t>(i * 7);
    const auto path = std::filesystem::temp_directory_path() / "aisle-png-test.png";
    std::string why;
    ASSERT_TRUE(writePng(path.string(), w, h, rgb, why)) << why;
    pngcheck::Image img;
    ASSERT_TRUE(pngcheck::readPng(path.string(), img, why)) << why;
    EXPECT_EQ(img.width, w);
    EXPECT_EQ(img.height, h);
    EXPECT_EQ(img.rgb, rgb);
    std::filesystem::remove(path);
}

TEST(PngWriter, RefusesBadInputAndUnwritablePaths) {
    std::string why;
    // Two by two pixels need 12 bytes; 5 are given.
    EXPECT_FALSE(writePng("/tmp/never.png", 2, 2, std::vector<std::uint8_t>(5), why));
    EXPECT_FALSE(why.empty());
    why.clear();
    // Three bytes are right for one pixel, so only the path can be refused here, and the reason
    // has to name it.
    EXPECT_FALSE(writePng("/nonexistent-dir/shot.png", 1, 1, std::vector<std::uint8_t>(3), why));
    EXPECT_NE(why.find("/nonexistent-dir/shot.png"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists("/nonexistent-dir/shot.png"));
}

}  // namespace
}  // namespace aisle::sdl
