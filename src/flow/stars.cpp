/*
 * Rates a win by its seconds left, keeps each flight's best in the settings and draws the stars as
 * text.
 */
#include "flow/stars.h"

#include <algorithm>

#include "flow/keys.h"
#include "platform/engine.h"

namespace aisle::stars {

int forWin(int level, float secondsLeft) {
    if (!levels::validNumber(level)) return 0;
    const Thresholds& t = kThresholds[static_cast<std::size_t>(levels::indexOf(level))];
    // The limits are inclusive and tested from the highest: on flight 3, 47 s gives three stars,
    // 30 s two and 10 s one.
    if (secondsLeft >= t.three) return 3;
    if (secondsLeft >= t.two) return 2;
    return 1;
}

std::string bestKey(int level) {
    return "Stars" + std::to_string(level);
}

int best(const Engine& engine, int level) {
    if (!levels::validNumber(level)) return 0;
    // A damaged value reads as what it can mean: nothing below 0, nothing above three.
    return std::clamp(engine.readSetting(bestKey(level)), 0, kMax);
}

void recordBest(Engine& engine, int level, int earned) {
    // Refusing less than one star keeps a stored best of 0 meaning never won.
    if (!levels::validNumber(level) || earned < 1) return;
    earned = std::min(earned, kMax);
    if (earned > best(engine, level)) engine.writeSetting(bestKey(level), earned);
}

std::string row(int earned) {
    earned = std::clamp(earned, 0, kMax);
    std::string s;
    for (int i = 0; i < kMax; ++i) s += i < earned ? "\u2605" : "\u2606";
    return s;
}

}  // namespace aisle::stars
