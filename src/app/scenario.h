#pragma once
// The scenario player: plain-text files, one step a line, '#' starts a comment, arguments with
// spaces in double quotes. Steps run between frames; a step may take many frames.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/numbers.h"

namespace aisle {
class Engine;
}

namespace aisle::app {

struct StepOutcome {
    enum Kind { Running, Done, Failed } kind = Done;
    std::string expected;
    std::string seen;
    static StepOutcome running() { return {Running, {}, {}}; }
    static StepOutcome done() { return {Done, {}, {}}; }
    static StepOutcome failed(std::string expected, std::string seen) {
        return {Failed, std::move(expected), std::move(seen)};
    }
};

class Step {
  public:
    virtual ~Step() = default;
    // Called before each frame until it is no longer Running.
    virtual StepOutcome poll(Engine& engine) = 0;
};

// A bad scenario file: the message names the line.
class ScenarioError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A number among a step's words; a ScenarioError saying what was wanted otherwise.
template <class T>
T stepNumber(const std::string& text, const NumberRule<T>& rule) {
    std::string error;
    if (auto v = readNumber(text, rule, error)) return *v;
    throw ScenarioError(error);
}

// What a scenario file may be: a file of lines, not a device or a pipe that never ends.
inline constexpr std::size_t kMaxScenarioBytes = 1 << 20;
inline constexpr std::size_t kMaxScenarioLine = 4096;

using Words = std::vector<std::string>;
// Makes a step from its words after the verb; throws ScenarioError on bad arguments.
using StepFactory = std::function<std::unique_ptr<Step>(const Words& args)>;

class StepRegistry {
  public:
    StepRegistry();  // with the built-in steps (wait, wait-until, expect)
    void add(const std::string& verb, StepFactory factory) {
        factories_[verb] = std::move(factory);
    }
    const StepFactory* find(const std::string& verb) const;

  private:
    std::map<std::string, StepFactory> factories_;
};

// Splits a line into words; double quotes group, \" and \\ escape inside them.
Words splitWords(const std::string& line);

// A condition a step can wait for or expect: scene NAME | active PATH true|false |
// text PATH "TEXT" | setting KEY VALUE | log "LINE" | slider PATH VALUE | volume VALUE |
// ad PLACEMENT|none | moving PATH left|right|ahead|back|still (the way it walks as the camera
// sees it) | field PATH Component.field VALUE (a field its type binds with ops.field). Returns
// what was seen when it fails.
using Condition = std::function<bool(Engine&, std::string& seen)>;
Condition parseCondition(const Words& words, std::size_t from, std::size_t to,
                         std::string& describe);

class ScenarioPlayer {
  public:
    // Throws ScenarioError for a file that cannot be read, is not a regular file, is larger than
    // kMaxScenarioBytes, has a line longer than kMaxScenarioLine, or holds no step.
    ScenarioPlayer(const StepRegistry& registry, const std::filesystem::path& file);
    // Steps given as lines (the autoplay writes its own); `name` stands for the file in reports.
    ScenarioPlayer(const StepRegistry& registry, std::string name,
                   const std::vector<std::string>& lines);
    // Runs steps until one needs more frames (Running), all are done (Done) or one fails.
    StepOutcome poll(Engine& engine);
    // The step now running or the one that failed, as "file:line: text".
    std::string currentStep() const;
    std::size_t stepCount() const { return steps_.size(); }

  private:
    void parse(const StepRegistry& registry, std::istream& in);
    struct Entry {
        int line;
        std::string text;
        std::unique_ptr<Step> step;
    };
    std::filesystem::path file_;
    std::vector<Entry> steps_;
    std::size_t next_ = 0;
};

}  // namespace aisle::app
