/*
 * Keeps the level cards in step with the stored unlock keys and takes the player from a chosen
 * level into play. level_start only stores the level index; Nextbutton then shows the overlay and
 * loads the gameplay scene 5 s later. unlockLevel writes the level's key and raises the
 * CheckPurchasing flag, and a later update sees the flag, opens the cards and lowers it again.
 */
#include "flow/level_selection.h"

#include <string>

#include "flow/keys.h"
#include "flow/stars.h"
#include "monetization/advertising_service.h"
#include "platform/engine.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"

namespace aisle {

void Level::bind(Ops<Level>& ops) {
    ops.add("level_start", &Level::level_start);
    ops.add("level_unlock", &Level::level_unlock);
    ops.add("Nextbutton", &Level::Nextbutton);
    ops.add("back", &Level::back);
    ops.add("Levelback", &Level::Levelback);
    ops.add("loadgame", &Level::loadgame);
    ops.add("loadmenu", &Level::loadmenu);
    ops.add("Cancel", &Level::Cancel);
    ops.add("closeUnlocked", &Level::closeUnlocked);
    ops.add("banner", &Level::banner);
    ops.add("Banner1", &Level::Banner1);
    ops.add("banner2", &Level::banner2);
    ops.add("rateus", &Level::rateus);
    // Each operation holds its own copy of n, so "lvl7" opens level 7. level_unlock builds the
    // same names, and the two must stay in step.
    for (int n = 2; n <= levels::kCount; ++n)
        ops.addRaw("lvl" + std::to_string(n),
                   [n](Level& self, const Arg&) { self.unlockLevel(n); });
}

void Level::start() {
    refreshLocks();
    showBestStars();
}

void Level::showBestStars() {
    for (int n = 1; n <= levels::kCount; ++n) {
        // A flight never won keeps its card as the scene made it: no stars.
        const int best = stars::best(engine(), n);
        // Flights count from 1 and slots from 0, so flight 1 uses slot 0; the loop ends at flight
        // 15 and leaves the sixteenth slot alone.
        if (Text* t = BestStars[static_cast<std::size_t>(n - 1)].get(); t && best > 0)
            t->setText(stars::row(best));
    }
}

void Level::update() {
    if (engine().readSetting(keys::CheckPurchasing) == 1) {
        refreshLocks();
        engine().writeSetting(keys::CheckPurchasing, 0);
    }
}

// Only opens cards and never closes one, so a repeated run changes nothing for a card already
// open. Level 1 has no key and is left out.
void Level::refreshLocks() {
    engine().log().info("ssssssssssssssssss");
    for (int n = 2; n <= levels::kCount; ++n) {
        if (!levels::isUnlocked(engine().settings(), n)) continue;
        if (Button* b = LevelButtons[n - 1].get()) b->setInteractable(true);
        if (SceneObject* lock = Locks[n - 1].get()) lock->setActive(false);
    }
}

void Level::level_start(int a) {
    engine().writeSetting(keys::Levelnumber, a);
}

void Level::level_unlock(int b) {
    // Level 1 has no placement and no "lvl1" operation, so only 2 to 15 go on to the ad request.
    if (b < 2 || b > levels::kCount) return;
    if (auto* ads = engine().service<AdvertisingService>())
        ads->requestRewardedAd(RewardAction::named(*this, "lvl" + std::to_string(b)),
                               levels::rewardPlacement(b));
}

void Level::unlockLevel(int n) {
    engine().writeSetting(levels::unlockKey(n), n);
    engine().writeSetting(keys::CheckPurchasing, 1);
    if (Text* t = UnlockedText.get()) t->setText("Flight " + std::to_string(n) + " is open!");
    if (SceneObject* o = Unlocked.get()) o->setActive(true);
}

void Level::closeUnlocked() {
    if (SceneObject* o = Unlocked.get()) o->setActive(false);
}

void Level::Nextbutton() {
    // A negative stored index falls back to 0, the first level.
    if (engine().readSetting(keys::Levelnumber) <= 0) engine().writeSetting(keys::Levelnumber, 0);
    if (SceneObject* o = Loading.get()) o->setActive(true);
    invoke("loadgame", 5);
}

void Level::back() {
    invoke("loadmenu", 5);
    if (SceneObject* o = Loading.get()) o->setActive(true);
}

void Level::Levelback() {
    engine().loadScene(scenes::MainMenu);
}

void Level::loadgame() {
    engine().loadScene(scenes::GamePlay);
}

void Level::loadmenu() {
    engine().loadScene(scenes::MainMenu);
}

void Level::Cancel() {
    if (SceneObject* o = PopUp.get()) o->setActive(false);
}

}  // namespace aisle
