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
    {42, 22},  // flight 1: 56 s left walking straight
    {42, 22},  // 2: 56 s
    {47, 25},  // 3: 62 s
    {47, 25},  // 4: 63 s
    {47, 25},  // 5: 63 s
    {50, 27},  // 6: 67 s
    {50, 26},  // 7: 66 s
    {53, 28},  // 8: 70 s
    {53, 28},  // 9: 70 s
    {56, 30},  // 10: 74 s
    {55, 29},  // 11: 73 s
    {56, 30},  // 12: 74 s
    {55, 29},  // 13: 73 s
    {56, 30},  // 14: 74 s
    {55, 29},  // 15: 73 s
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
