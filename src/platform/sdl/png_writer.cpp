/*
 * Builds a complete PNG in memory and writes it to disk in one go. The pixels are laid out as
 * filtered rows, packed by zlib and wrapped in chunks, so bad sizes and compression errors are
 * found before the target file is touched.
 */
#include "platform/sdl/png_writer.h"

#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace aisle::sdl {

namespace {

// Most significant byte first, as PNG wants it: 800 becomes 0, 0, 3, 32.
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift : {24, 16, 8, 0}) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// Appends length, type, data and checksum. The length counts the data alone, while the checksum
// covers type and data, hence start is taken after the length. The type must have four characters.
void chunk(std::vector<std::uint8_t>& out, const char* type,
           const std::vector<std::uint8_t>& data) {
    put32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    const uLong crc = crc32(0, out.data() + start, static_cast<uInt>(out.size() - start));
    put32(out, static_cast<std::uint32_t>(crc));
}

}  // namespace

bool writePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgb,
              std::string& why) {
    const auto w = static_cast<std::size_t>(width), h = static_cast<std::size_t>(height);
    if (width <= 0 || height <= 0 || rgb.size() != w * h * 3) {
        why = "bad image size";
        return false;
    }
    // Each row starts with its filter byte; "none" keeps it simple and zlib still packs the
    // flat UI colours well.
    std::vector<std::uint8_t> raw;
    // One extra byte a row: a 2 by 2 image takes 2 * (6 + 1) = 14 bytes.
    raw.reserve(h * (w * 3 + 1));
    for (std::size_t y = 0; y < h; ++y) {
        raw.push_back(0);
        raw.insert(raw.end(), rgb.begin() + static_cast<std::ptrdiff_t>(y * w * 3),
                   rgb.begin() + static_cast<std::ptrdiff_t>((y + 1) * w * 3));
    }
    // The worst case goes in as the buffer's capacity; compress2 replaces it with the size used,
    // to which packed is then cut.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 6) !=
        Z_OK) {
        why = "compression failed";
        return false;
    }
    packed.resize(packedSize);

    std::vector<std::uint8_t> file{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<std::uint8_t> header;
    put32(header, static_cast<std::uint32_t>(width));
    put32(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, no filter, no interlace
    chunk(file, "IHDR", header);
    chunk(file, "IDAT", packed);
    chunk(file, "IEND", {});

    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out)
        out.write(reinterpret_cast<const char*>(file.data()),
                  static_cast<std::streamsize>(file.size()));
    // Closing flushes the buffer, so a full disk may show only here; the stream is tested again
    // afterwards.
    if (out) out.close();
    if (!out) {
        why = "cannot write " + path;
        // With an error code remove does not throw, and the caller still gets the reason set
        // above.
        std::error_code ec;
        std::filesystem::remove(path, ec);
        return false;
    }
    return true;
}

}  // namespace aisle::sdl
