#pragma once
// Each level as a player sees it, written out rather than taken from the roster, so a slip in
// the roster's rules shows in the playthroughs.
#include <ostream>

namespace aisle::test {

// What a player sees in each level, written out per order (one letter or digit each): whether
// the attendant replies (r) or the order is placed at once (-); which prompts are up after the
// order step (how many `TakeMoreOrders` fields); whether "Instructions2" is up after it (I);
// whether the serving point goes away when touched (h); which sign the right item shows
// (C "CorrectItem", S "ServeotherOrders"); and the score the panel shows then.
struct LevelCase {
    int level;
    const char *replies, *prompts, *instructions2, *hides, *banners, *scores;
    bool reportsWin;  // analytics event 3
};
inline void PrintTo(const LevelCase& c, std::ostream* os) {
    *os << "level " << c.level;
}
inline constexpr LevelCase kLevels[] = {
    {1, "r", "0", "I", "-", "C", "1", true},
    {2, "r", "0", "I", "-", "C", "1", false},
    {3, "r-", "11", "-I", "h-", "SC", "12", false},
    {4, "rrr", "111", "--I", "hhh", "SCC", "111", false},
    {5, "rrr", "111", "--I", "hhh", "SSC", "123", false},
    {6, "rrrr", "1122", "---I", "hhhh", "SSSS", "1234", false},
    {7, "rrrr", "1122", "---I", "hhhh", "SSSS", "1234", false},
    {8, "rrrrr", "11233", "---II", "hhhhh", "SSSSS", "12345", false},
    {9, "rrrrr", "11233", "---II", "hhhhh", "SSSSS", "12345", false},
    {10, "rrrrrr", "112344", "---III", "hhhhhh", "SSSSSS", "123456", false},
    {11, "rrrrrr", "112344", "---III", "hhhhhh", "SSSSSS", "123456", false},
    {12, "rrrrrr", "112344", "---III", "hhhhhh", "SSSSSS", "123456", false},
    {13, "rrrrrr", "112344", "---III", "hhhhhh", "SSSSSS", "123456", false},
    {14, "rrrrrr", "112344", "---III", "hhhhhh", "SSSSSS", "123456", false},
    {15, "rrrrrr", "112344", "---III", "hhhhhh", "SSSSSS", "123456", false},
};

}  // namespace aisle::test
