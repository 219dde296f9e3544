#pragma once
// The autoplay: the whole game played as a player would, through the same input steps the
// scenarios use, telling its story on stdout as it goes.
#include <string>
#include <vector>

namespace aisle::app {

class StepRegistry;

// The play-through as scenario lines: splash, main menu, a rewarded unlock, one wrong serve to
// see the game-over screen, then levels 1 to 15 in turn, each back through its result screen.
std::vector<std::string> autoplayScript();

// The training ground played by itself (--start-scene Training --autoplay): a sword and a
// shield picked up, a dummy beaten with top and center hits, an opponent fought with the shield
// raised between swings, a knock-down into a ragdoll and the getting up.
std::vector<std::string> trainingAutoplayScript();
// The script for the scene the run starts in.
std::vector<std::string> autoplayScriptFor(const std::string& startScene);

// The steps only the autoplay needs: `dismiss-ads` closes an ad on the screen the way a player
// does (waits for its close button and presses it).
void registerAutoplaySteps(StepRegistry& registry);

}  // namespace aisle::app
