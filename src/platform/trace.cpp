#include "platform/trace.h"

#include <cmath>

namespace aisle {

void Trace::event(std::string_view ev, nlohmann::json fields) {
    if (!out_ && !keepTail_) return;
    nlohmann::ordered_json line;
    // Three decimals are enough to read a frame and keep lines byte-identical between runs.
    line["t"] = std::round(time_.unscaledTime * 1000.0) / 1000.0;
    line["frame"] = time_.frameCount;
    line["ev"] = ev;
    for (auto& [k, v] : fields.items()) line[k] = v;
    std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (out_) {
        *out_ << text << '\n';
        out_->flush();
    }
    if (keepTail_) {
        tail_.push_back(std::move(text));
        while (tail_.size() > tailLimit) tail_.pop_front();
    }
}

}  // namespace aisle
