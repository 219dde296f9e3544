#pragma once
// Reading numbers typed by a person (flags, scenario steps): the whole text must be one finite
// number inside the range, or the caller gets a short line saying what was wanted.
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace aisle::app {

// What a number must be; `what` names it in the message ("a number of seconds").
template <class T>
struct NumberRule {
    T min = std::numeric_limits<T>::lowest();
    T max = std::numeric_limits<T>::max();
    bool minExcluded = false;  // for "more than 0"
    std::string_view what = "a number";
};

// The value, or one line without the text itself (the caller quotes it, see quoted()).
template <class T>
std::variant<T, std::string> readNumber(std::string_view text, const NumberRule<T>& rule);

// The text in double quotes, cut short when it is long: an error line stays one short line.
std::string quoted(std::string_view text);

// The same as readNumber, or nullopt with `error` set to "\"TEXT\" is not …".
template <class T>
std::optional<T> readNumber(std::string_view text, const NumberRule<T>& rule, std::string& error) {
    auto r = readNumber(text, rule);
    if (auto* v = std::get_if<T>(&r)) return *v;
    error = quoted(text) + " is not " + std::get<std::string>(r);
    return std::nullopt;
}

extern template std::variant<double, std::string> readNumber(std::string_view,
                                                             const NumberRule<double>&);
extern template std::variant<float, std::string> readNumber(std::string_view,
                                                            const NumberRule<float>&);
extern template std::variant<long long, std::string> readNumber(std::string_view,
                                                                const NumberRule<long long>&);
extern template std::variant<std::uint64_t, std::string> readNumber(
    std::string_view, const NumberRule<std::uint64_t>&);

}  // namespace aisle::app
