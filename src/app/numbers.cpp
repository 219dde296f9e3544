/*
 * Reads a whole text as one number, checks it against a rule's bounds, and answers with either the
 * value or a line saying what was wanted. readNumber does the parsing and sends its refusals to
 * wanted, which words the range with show, while quoted prepares the typed text for the caller's
 * message. The templates live here, so a further number type needs its own instantiation at the
 * end.
 */
#include "app/numbers.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <type_traits>

namespace aisle::app {

namespace {

template <class T>
std::string show(T v) {
    if constexpr (std::is_integral_v<T>) {
        return std::to_string(v);
    } else {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
        return buf;
    }
}

template <class T>
std::string wanted(const NumberRule<T>& rule) {
    // A whole number always tells its range; a decimal only the bounds it has.
    const bool low = std::is_integral_v<T> || rule.min != std::numeric_limits<T>::lowest();
    const bool high = std::is_integral_v<T> || rule.max != std::numeric_limits<T>::max();
    std::string range;
    if (low && high)
        range = (rule.minExcluded ? "above " + show(rule.min) + ", up to "
                                  : "from " + show(rule.min) + " to ") +
                show(rule.max);
    else if (low)
        range = rule.minExcluded ? "above " + show(rule.min) : show(rule.min) + " or more";
    else if (high)
        range = show(rule.max) + " or less";
    return range.empty() ? std::string(rule.what) : std::string(rule.what) + " (" + range + ")";
}

}  // namespace

std::string quoted(std::string_view text) {
    constexpr std::size_t kShown = 40;
    std::string out = "\"";
    // The cast matters where char is signed: a UTF-8 byte above 0x7F would be negative there and
    // turn into a question mark.
    for (char c : text.substr(0, kShown)) out += static_cast<unsigned char>(c) < 0x20 ? '?' : c;
    if (text.size() > kShown) out += "...";
    return out + "\"";
}

template <class T>
std::variant<T, std::string> readNumber(std::string_view text, const NumberRule<T>& rule) {
    T v{};
    const char* first = text.data();
    const char* last = first + text.size();
    auto [end, ec] = std::from_chars(first, last, v);
    // from_chars is content with a leading number, so "12s" stops at the s and is refused because
    // end is not last. A leading space or plus sign is refused too.
    if (text.empty() || ec == std::errc::invalid_argument || end != last) return wanted(rule);
    if constexpr (std::is_floating_point_v<T>) {
        // NaN compares false with every bound, so it would slip through a range check.
        if (ec != std::errc{} || !std::isfinite(v)) return wanted(rule);
    } else {
        if (ec != std::errc{}) return wanted(rule);
    }
    // With min 0 and minExcluded set, 0 itself is refused.
    if (v < rule.min || v > rule.max || (rule.minExcluded && v == rule.min)) return wanted(rule);
    return v;
}

template std::variant<double, std::string> readNumber(std::string_view, const NumberRule<double>&);
template std::variant<float, std::string> readNumber(std::string_view, const NumberRule<float>&);
template std::variant<long long, std::string> readNumber(std::string_view,
                                                         const NumberRule<long long>&);
template std::variant<std::uint64_t, std::string> readNumber(std::string_view,
                                                             const NumberRule<std::uint64_t>&);

}  // namespace aisle::app
