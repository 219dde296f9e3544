#pragma once
// What a player could observe, as JSON lines: {"t":..,"frame":..,"ev":..., fields}. Event names
// and fields are a public interface (scenarios are written against them): add, never rename.
#include <deque>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/time.h"

namespace aisle {

class Trace {
  public:
    explicit Trace(const Time& time) : time_(time) {}
    // Where the lines go; null writes nowhere (the tail is still kept).
    void setOutput(std::ostream* out) { out_ = out; }
    void setOutput(std::unique_ptr<std::ostream> owned) {
        owned_ = std::move(owned);
        out_ = owned_.get();
    }
    bool writing() const { return out_ != nullptr || keepTail_; }
    // True once a line could not be written to the output (a full disk, a closed pipe).
    bool outputFailed() const { return out_ != nullptr && !out_->good(); }
    void keepTail(bool on) { keepTail_ = on; }

    // One event: fields are merged after t, frame and ev.
    void event(std::string_view ev, nlohmann::json fields = nlohmann::json::object());

    // The last lines written, for failure reports.
    const std::deque<std::string>& tail() const { return tail_; }
    std::size_t tailLimit = 40;

  private:
    const Time& time_;
    std::ostream* out_ = nullptr;
    std::unique_ptr<std::ostream> owned_;
    std::deque<std::string> tail_;
    bool keepTail_ = true;
};

}  // namespace aisle
