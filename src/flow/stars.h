#pragma once
// Stars for a won flight, by the seconds left on the countdown at the last serve, and the best
// stars of each flight so far ("Stars1" ... "Stars15", 0 when never won).
#include <array>
#include <string>

namespace aisle {
class Engine;
}

namespace aisle::stars {

inline constexpr int kMax = 3;

// Seconds left at the last serve for three and for two stars; any win earns one. About three
// quarters and two fifths of what a player who walks straight has left (the README's countdown
// table), so three stars ask for a clean flight and two for one with a wrong turn or two.
struct Thresholds {
    float three, two;
};
inline constexpr std::array<Thresholds, 15> kThresholds{{
    {41, 22},  // flight 1: 55 s left walking straight
    {42, 22},  // 2: 56 s
    {47, 25},  // 3: 62 s
    {47, 25},  // 4: 62 s
    {47, 25},  // 5: 62 s
    {50, 26},  // 6: 66 s
    {49, 26},  // 7: 65 s
    {52, 28},  // 8: 69 s
    {51, 27},  // 9: 68 s
    {54, 29},  // 10: 72 s
    {53, 28},  // 11: 71 s
    {54, 29},  // 12: 72 s
    {53, 28},  // 13: 71 s
    {54, 29},  // 14: 72 s
    {53, 28},  // 15: 71 s
}};

// 1 ... 3 for a win of flight `level` (1 ... 15) with that much time left; 0 for no such flight.
int forWin(int level, float secondsLeft);

std::string bestKey(int level);  // "Stars1" ... "Stars15"
int best(const Engine& engine, int level);
// Stores the stars when they beat the flight's best; the best never goes down.
void recordBest(Engine& engine, int level, int earned);

// "★★☆": `earned` filled stars of three.
std::string row(int earned);

}  // namespace aisle::stars
