/*
 * Builds unlock keys and reward placements from a level number, reads a placement back into its
 * number, and answers from the stored keys whether a level is open.
 */
#include "flow/keys.h"

#include <charconv>

#include "platform/settings.h"

namespace aisle::levels {

std::string unlockKey(int number) {
    return "lev" + std::to_string(number);
}

std::string rewardPlacement(int number) {
    if (number < 2 || number > kCount) return {};
    return "Level " + std::to_string(number) + " Reward";
}

std::optional<int> levelOfRewardPlacement(std::string_view placement) {
    constexpr std::string_view head = "Level ", tail = " Reward";
    // The strict size test leaves at least one character between head and tail, so the length
    // taken below cannot wrap.
    if (placement.size() <= head.size() + tail.size() || !placement.starts_with(head) ||
        !placement.ends_with(tail))
        return std::nullopt;
    std::string_view digits =
        placement.substr(head.size(), placement.size() - head.size() - tail.size());
    int n = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    if (ec != std::errc{} || end != digits.data() + digits.size() || n < 2 || n > kCount)
        return std::nullopt;
    // "Level 02 Reward" parses as 2 but rebuilds as "Level 2 Reward", so it is turned down.
    if (rewardPlacement(n) != placement) return std::nullopt;  // no leading zeros or signs
    return n;
}

bool isUnlocked(const Settings& settings, int number) {
    if (number == 1) return true;
    // A number with no unlock key counts as locked.
    if (number < kFirstUnlockKey || number > kLastUnlockKey) return false;
    return settings.readInt(unlockKey(number)) == number;
}

}  // namespace aisle::levels
