/*
 * Keeps written lines in memory and forwards them to sinks; the four level helpers all go through
 * write, so they behave alike.
 */
#pragma once
// The engine's log: plain lines with a level. Sinks see every line; tests read captured lines.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace aisle {

enum class LogLevel { Debug, Info, Warning, Error };
std::string_view levelName(LogLevel level);

class Log {
  public:
    struct Line {
        LogLevel level;
        std::string text;
    };
    using Sink = std::function<void(LogLevel, std::string_view)>;

    void write(LogLevel level, std::string_view line);
    void debug(std::string_view line) { write(LogLevel::Debug, line); }
    void info(std::string_view line) { write(LogLevel::Info, line); }
    void warning(std::string_view line) { write(LogLevel::Warning, line); }
    void error(std::string_view line) { write(LogLevel::Error, line); }

    // A sink hears only lines written after it is added; earlier ones stay readable through
    // lines().
    void addSink(Sink sink) { sinks_.push_back(std::move(sink)); }
    // Nothing here removes lines, so the list grows as long as the log is written to.
    const std::vector<Line>& lines() const { return lines_; }
    bool contains(std::string_view text) const;

  private:
    std::vector<Line> lines_;
    std::vector<Sink> sinks_;
};

}  // namespace aisle
