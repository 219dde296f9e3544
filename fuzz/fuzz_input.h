#pragma once
// Turning a fuzzer's bytes into what the game reads.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace aisle::fuzz {

// The bytes as the lines of a scenario file (split at '\n', as a file is read).
inline std::vector<std::string> lines(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> out;
    std::string line;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == '\n') {
            out.push_back(std::move(line));
            line.clear();
        } else {
            line += static_cast<char>(data[i]);
        }
    }
    if (!line.empty()) out.push_back(std::move(line));
    return out;
}

}  // namespace aisle::fuzz
