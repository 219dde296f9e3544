/*
 * Stores each line, then passes it to the sinks in the order they were added.
 */
#include "platform/log.h"

#include <algorithm>

namespace aisle {

std::string_view levelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return "debug";
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    // Reached only by a value outside the enumerators, such as one made by a cast.
    return "info";
}

void Log::write(LogLevel level, std::string_view line) {
    lines_.push_back({level, std::string(line)});
    for (auto& sink : sinks_) sink(level, line);
}

// Compares whole lines: "disk" doesn't match a stored "disk full".
bool Log::contains(std::string_view text) const {
    return std::any_of(lines_.begin(), lines_.end(), [&](const Line& l) { return l.text == text; });
}

}  // namespace aisle
