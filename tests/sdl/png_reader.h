/*
 * Loads a PNG file whole, walks its chunks to find the size and gather the compressed data,
 * inflates that with zlib and undoes each row's filter, which leaves tightly packed RGB rows, top
 * row first. The caller owns the Image and the reason string; a false return always comes with a
 * reason, and the Image may then be partly filled.
 */
#pragma once
// Reads back the PNGs our screenshots write (8-bit RGB, not interlaced), for the tests.
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace aisle::sdl::pngcheck {

struct Image {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
};

// PNG stores its numbers high byte first: 00 00 05 00 reads as 1280. Widening before the shift
// keeps a high top byte out of a signed int's sign bit.
inline std::uint32_t be32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

inline bool readPng(const std::string& path, Image& out, std::string& why) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> f((std::istreambuf_iterator<char>(in)), {});
    static const std::uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (f.size() < 8 || !std::equal(sig, sig + 8, f.begin())) return why = "not a PNG", false;
    std::vector<std::uint8_t> packed;
    // A chunk is a 4-byte length, a 4-byte type, the data and a 4-byte checksum, hence 12 bytes
    // besides the data. The checksum is stepped over, not compared.
    for (std::size_t at = 8; at + 12 <= f.size();) {
        const std::uint32_t len = be32(&f[at]);
        const std::string type(f.begin() + std::ptrdiff_t(at + 4),
                               f.begin() + std::ptrdiff_t(at + 8));
        if (at + 12 + len > f.size()) return why = "truncated chunk", false;
        const std::uint8_t* data = &f[at + 8];
        if (type == "IHDR") {
            out.width = int(be32(data));
            out.height = int(be32(data + 4));
            // Bit depth, colour type (2 is RGB) and interlace method; the unfiltering below relies
            // on all three.
            if (data[8] != 8 || data[9] != 2 || data[12] != 0) return why = "not 8-bit RGB", false;
        } else if (type == "IDAT") {
            // One zlib stream may be split over several IDAT chunks, so the pieces are joined
            // before inflating.
            packed.insert(packed.end(), data, data + len);
        }
        at += 12 + len;
    }
    const std::size_t stride = std::size_t(out.width) * 3;
    // Each row has a filter byte in front: 5 by 3 pixels take (15 + 1) * 3 = 48 bytes.
    std::vector<std::uint8_t> raw((stride + 1) * std::size_t(out.height));
    uLongf size = uLongf(raw.size());
    if (uncompress(raw.data(), &size, packed.data(), uLong(packed.size())) != Z_OK ||
        size != raw.size())
        return why = "bad image data", false;
    out.rgb.assign(stride * std::size_t(out.height), 0);
    for (std::size_t y = 0; y < std::size_t(out.height); ++y) {
        const std::uint8_t filter = raw[y * (stride + 1)];
        const std::uint8_t* src = &raw[y * (stride + 1) + 1];
        std::uint8_t* row = &out.rgb[y * stride];
        const std::uint8_t* up = y > 0 ? &out.rgb[(y - 1) * stride] : nullptr;
        for (std::size_t x = 0; x < stride; ++x) {
            // The same channel in the pixel to the left, above, and above left, or 0 outside the
            // picture. They are read from restored output, so rows must go top down and bytes left
            // to right.
            const int a = x >= 3 ? row[x - 3] : 0, b = up ? up[x] : 0,
                      c = up && x >= 3 ? up[x - 3] : 0;
            int pred = 0;
            switch (filter) {
                case 0:
                    pred = 0;
                    break;
                case 1:
                    pred = a;
                    break;
                case 2:
                    pred = b;
                    break;
                case 3:
                    pred = (a + b) / 2;
                    break;
                case 4: {
                    // Paeth: the neighbour nearest to a + b - c wins, ties going to a, then b.
                    // With a = 10, b = 20, c = 12, p is 18, the distances are 8, 2 and 6, and b is
                    // taken.
                    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b),
                              pc = std::abs(p - c);
                    pred = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
                    break;
                }
                default:
                    return why = "bad filter", false;
            }
            // The sum wraps at 256, as the filters require: 250 + 10 gives 4.
            row[x] = std::uint8_t(src[x] + pred);
        }
    }
    return true;
}

}  // namespace aisle::sdl::pngcheck
