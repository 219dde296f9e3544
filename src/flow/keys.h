#pragma once
// Every stored key and scene name the game uses, and the numbering that ties levels, unlock
// keys and reward placements together.
#include <optional>
#include <string>
#include <string_view>

namespace aisle {
class Settings;
}

namespace aisle::keys {

inline constexpr std::string_view Levelnumber = "Levelnumber";
inline constexpr std::string_view Score = "Score";
inline constexpr std::string_view TotalScore = "TotalScore";
inline constexpr std::string_view CheckPurchasing = "CheckPurchasing";
inline constexpr std::string_view unityAd1 = "unityAd1";
// The player's sound choice, kept across launches: 1 when they switched the sound off; never
// written (0) means on.
inline constexpr std::string_view SoundMuted = "SoundMuted";

}  // namespace aisle::keys

namespace aisle::scenes {

inline constexpr std::string_view Splash = "Splash";
inline constexpr std::string_view MainMenu = "MainMenu";
inline constexpr std::string_view LevelSelection = "LevelSelection";
inline constexpr std::string_view GamePlay = "GamePlay";
inline constexpr std::string_view GameComplete = "GameComplete";
inline constexpr std::string_view GameOver = "GameOver";
// The crew training ground, reached from the main menu.
inline constexpr std::string_view Training = "Training";

}  // namespace aisle::scenes

namespace aisle::levels {

inline constexpr int kCount = 15;
inline constexpr int kFirstUnlockKey = 2;  // "lev2"
inline constexpr int kLastUnlockKey = 16;  // "lev16", written when level 15 is won

// Level index (0 ... 14, the value of "Levelnumber") and level number (1 ... 15).
constexpr int numberOf(int index) {
    return index + 1;
}
constexpr int indexOf(int number) {
    return number - 1;
}
constexpr bool validIndex(int index) {
    return index >= 0 && index < kCount;
}
constexpr bool validNumber(int number) {
    return number >= 1 && number <= kCount;
}

// "lev2" ... "lev16": the key that makes level N playable, holding N.
std::string unlockKey(int number);
// The key written when level N is won: the next level's key.
inline std::string unlockKeyWonBy(int number) {
    return unlockKey(number + 1);
}
// "Level 2 Reward" ... "Level 15 Reward"; empty for level 1, which needs no unlock.
std::string rewardPlacement(int number);
// The level number a reward placement unlocks, if it is one.
std::optional<int> levelOfRewardPlacement(std::string_view placement);

// Level 1 is always playable; level N from 2 on exactly when its key holds N.
bool isUnlocked(const Settings& settings, int number);

}  // namespace aisle::levels
