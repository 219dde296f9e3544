/*
 * Writes two play-throughs as plain lists of scenario lines and supplies the one extra step they
 * need, for closing ads. The small helpers append to one vector, so the order of the calls is the
 * order of play, and each helper counts on the scene the one before it left on the screen. Nothing
 * is played while a list is built: waits, checks and the placeholders in braces are only text
 * until the steps made from the lines run. The ad step is different, as it works on the live
 * engine, polled again and again until no ad is showing.
 */
#include "app/autoplay.h"

#include <iostream>
#include <memory>

#include "app/scenario.h"
#include "flow/keys.h"
#include "flow/stars.h"
#include "monetization/advertising_service.h"
#include "platform/engine.h"
#include "serving/level_roster.h"

namespace aisle::app {

namespace {

// Adds the quotes and nothing else, so the text passed in must hold no double quote of its own.
std::string q(const std::string& s) {
    return "\"" + s + "\"";
}

// The items and pictures are named by their food tags.
std::string pictureOf(serving::Food f) {
    return std::string(serving::foodTag(f));
}

// Takes every order of a level and fetches the food; leaves the player at the galley.
void takeOrders(std::vector<std::string>& s, const serving::LevelEntry& level) {
    const std::string ui = "GamePlay/Level" + std::to_string(level.number) + "/Canvas";
    // The lines for one order differ by whether the passenger replies: the pause is 8.1 with a
    // reply and 5.1 without. All orders are taken before any food is fetched, so one trip to the
    // galley serves the whole level.
    for (const auto& o : level.orders) {
        s.push_back("walk-to tag:" + o.passengerTag + " timeout 30");
        s.push_back("say " +
                    q("  passenger " + std::to_string(o.order) + ": {text " + ui + "/Demand}"));
        // The next passenger comes forward once this order is placed.
        s.push_back(std::string("wait ") + (o.replies ? "8.1" : "5.1"));
    }
    s.push_back("walk-to tag:" + std::string(serving::kPickFoodTag) + " timeout 30");
    s.push_back("say " +
                q("  food collected in the galley, countdown at {text " + ui + "/Timer/Time}"));
}

// The item is passed apart from the order, so that a caller can serve something other than what
// was ordered; the right serve passes o.food.
void servePanel(std::vector<std::string>& s, const serving::OrderEntry& o, serving::Food item) {
    // The first panel carries no number: order 1 of level 3 is served at
    // GamePlay/Level3/Canvas/ServePanel, order 2 at GamePlay/Level3/Canvas/ServePanel2.
    const std::string panel = "GamePlay/Level" + std::to_string(o.level) + "/Canvas/ServePanel" +
                              (o.order == 1 ? std::string() : std::to_string(o.order));
    s.push_back("walk-to tag:" + o.servingTag + " timeout 30");
    // The drag looks up both of its elements when it starts and fails on a hidden one, so the open
    // panel is checked first.
    s.push_back("expect active " + panel + " true");
    s.push_back("drag " + panel + "/" + pictureOf(item) + " " + panel + "/Passenger");
}

// Ads go first because a press lands on whatever lies on top at that point, and an ad over the
// result screen would take it instead of the Levels button.
void backToLevelSelection(std::vector<std::string>& s, const std::string& screen) {
    s.push_back("dismiss-ads");
    s.push_back("press " + screen + "/Canvas/Levels");
    s.push_back("wait-until scene LevelSelection timeout 10");
    s.push_back("wait 0.1");  // the locks are refreshed when the screen starts
}

// Expects the level selection on the screen with this level unlocked, and ends in the running
// level.
void startLevel(std::vector<std::string>& s, int number) {
    s.push_back("press LevelSelection/Canvas/Level" + std::to_string(number));
    // The loading screen may bring its interstitial ("Loader is Play").
    s.push_back("dismiss-ads");
    s.push_back("wait-until scene GamePlay timeout 10");
    s.push_back("wait 0.1");
}

// Ends when the ads service shows nothing, which may be at the very first poll, so the scripts can
// use it wherever an ad might come up. The flags only keep the messages from repeating or from
// telling of a press that never took place.
class DismissAds final : public Step {
  public:
    explicit DismissAds(std::unique_ptr<Step> pressInterstitial)
        : press_(std::move(pressInterstitial)) {}
    StepOutcome poll(Engine& e) override {
        auto* ads = e.service<AdvertisingService>();
        // An engine without an ads service counts as having no ad to close.
        if (!ads || ads->showing() == AdvertisingService::Showing::Nothing) {
            // Set only after this step began pressing the close button, so nothing is printed when
            // there was no ad or when a rewarded one went away by itself.
            if (pressing_) {
                std::cout << "           ad closed" << std::endl;
            }
            return StepOutcome::done();
        }
        if (ads->showing() == AdvertisingService::Showing::Rewarded)
            return StepOutcome::running();  // it closes itself once the reward is granted
        if (!announced_) {
            std::cout << "           ad: interstitial \"" << ads->showingPlacement()
                      << "\" on the screen, waiting for its close button" << std::endl;
            announced_ = true;
        }
        // The press step looks for its element when first polled and fails if it is hidden, so it
        // must not be polled before the button is there.
        if (!ads->closeButtonShown()) return StepOutcome::running();
        pressing_ = true;
        StepOutcome o = press_->poll(e);
        // A finished press is still reported as running: the step is done only once a later poll
        // finds the ad gone. A failed press is passed on and ends the step.
        return o.kind == StepOutcome::Failed ? o : StepOutcome::running();
    }

  private:
    std::unique_ptr<Step> press_;
    bool announced_ = false;
    bool pressing_ = false;
};

}  // namespace

std::vector<std::string> autoplayScript() {
    std::vector<std::string> s;
    s.push_back("say " + q("Aisle Service autoplay: boarding (splash screen)"));
    s.push_back("wait-until scene MainMenu timeout 10");
    // The privacy notice, and the ad partner's own page from it.
    s.push_back("say " + q("Main menu: reading the privacy notice and the ads' privacy page"));
    s.push_back("press MainMenu/Canvas/PrivacyButton");
    s.push_back("press MainMenu/Canvas/PrivacyPanel/Box/AdsPolicy");
    s.push_back("press MainMenu/Canvas/PrivacyPanel/Box/Accept");
    s.push_back("say " + q("Main menu: pressing Play"));
    s.push_back("press MainMenu/Canvas/Play");
    s.push_back("wait-until scene LevelSelection timeout 10");
    s.push_back("wait 0.1");
    s.push_back("say " + q("Level selection: every flight but the first is locked"));

    // A locked flight opened by watching a rewarded ad to its end.
    s.push_back("press LevelSelection/Canvas/Lock15");
    s.push_back("say " + q("Tapping flight 15: {text LevelSelection/Canvas/Unlock15/Box/Title}"));
    s.push_back("press LevelSelection/Canvas/Unlock15/Box/Watch");
    s.push_back("say " + q("Watching a rewarded ad to unlock flight 15..."));
    // The stored setting is the sign that the reward was granted. The ad may still be on the
    // screen at that moment, so dismiss-ads follows and waits for it to go before the lock is
    // checked.
    s.push_back("wait-until setting lev15 15 timeout 20");
    s.push_back("dismiss-ads");
    s.push_back("wait 0.1");
    s.push_back("expect active LevelSelection/Canvas/Lock15 false");
    s.push_back("expect setting CheckPurchasing 0");
    s.push_back("say " +
                q("Reward granted: {text LevelSelection/Canvas/Unlocked/Box/Title} (lev15 = "
                  "{setting lev15})"));
    s.push_back("press LevelSelection/Canvas/Unlocked/Box/Ok");

    // One wrong serve, to see the game-over screen.
    const serving::LevelEntry first = serving::levelEntry(1);
    s.push_back("say " + q("Flight 1, first try: serving the wrong item on purpose"));
    startLevel(s, 1);
    takeOrders(s, first);
    // The script next waits for the game-over screen, so Biscuits must not be what the first order
    // of level 1 asks for.
    servePanel(s, first.order(1), serving::Food::Biscuits);
    s.push_back("wait-until scene GameOver timeout 5");
    s.push_back("wait 0.1");
    s.push_back("say " + q("Game over: {text GameOver/Canvas/Background/Subtitle} (score shown "
                           "{text GameOver/Canvas/ScoreText})"));
    backToLevelSelection(s, "GameOver");

    // The roster's order matters: finishing a flight wins the key that opens another, and a
    // flight's button can only be pressed once its lock is gone.
    for (const serving::LevelEntry& level : serving::levelRoster()) {
        const int n = level.number;
        s.push_back("say " +
                    q("Flight " + std::to_string(n) + ": " + std::to_string(level.orderCount()) +
                      (level.orderCount() == 1 ? " order" : " orders")));
        startLevel(s, n);
        takeOrders(s, level);
        // Serves in the same order as the orders were taken, each with its own food.
        for (const auto& o : level.orders) {
            servePanel(s, o, o.food);
            std::string line =
                std::string("  served ") + pictureOf(o.food) + ", score {setting Score}";
            if (o.last)
                line += ", countdown at {text GamePlay/Level" + std::to_string(n) +
                        "/Canvas/Timer/Time}";
            s.push_back("say " + q(line));
            // A pause between serves only. After the last one the result screen is due, and the
            // wait-until below the loop takes over.
            if (!o.last) s.push_back("wait 1.1");
        }
        s.push_back("wait-until scene GameComplete timeout 5");
        s.push_back("wait 0.1");
        // The key's name is printed first and its stored value after it, both built from the same
        // helper, so the printed name is the key that was read.
        s.push_back("say " +
                    q("Flight " + std::to_string(n) +
                      " complete: score {text GameComplete/Canvas/ScoreText}, " +
                      levels::unlockKeyWonBy(n) + " = {setting " + levels::unlockKeyWonBy(n) +
                      "}, stars {setting " + stars::bestKey(n) + "}"));
        backToLevelSelection(s, "GameComplete");
    }
    s.push_back("say " + q("All 15 flights served. Result screens seen: {setting unityAd1}"));
    return s;
}

namespace {

// One swing is a short hold of 0.1 and then 1.2 for it to play out, about 1.3 in all. Without the
// release the button would stay held and the next press would not be a new one.
void swing(std::vector<std::string>& s) {
    s.push_back("button RB");
    s.push_back("wait 0.1");
    s.push_back("release RB");
    s.push_back("wait 1.2");
}

// Picks up what lies at `item` with the interact button, once its prompt shows.
void pickUp(std::vector<std::string>& s, const std::string& item, const std::string& prompt,
            const std::string& slot) {
    // Into its pick-up sphere, where the prompt shows.
    s.push_back("steer-to " + item + " within 1.1 timeout 20");
    // The whole prompt text is waited for, numbers included, so changed attack or defence values
    // in the game need the same change in the calls to this helper.
    s.push_back("wait-until text Training/HUD/Prompt " + q(prompt) + " timeout 5");
    s.push_back("button A");
    s.push_back("wait 0.1");
    s.push_back("release A");
    // The pick-up counts only when the named slot holds the item; having pressed the button is not
    // enough.
    s.push_back("wait-until field Player MeleeEquipmentManager." + slot + " " + item +
                " timeout 3");
    s.push_back("say " + q("  picked up the " + item + ": " + prompt));
}

}  // namespace

std::vector<std::string> trainingAutoplayScript() {
    std::vector<std::string> s;
    s.push_back("say " + q("Training ground autoplay: the crew training hangar"));
    s.push_back("wait 0.5");
    pickUp(s, "Sword", "Pick up Weapon (25 ATK)", "currentMeleeWeapon");
    pickUp(s, "RoundShield", "Pick up Shield (100 DEF)", "currentMeleeShield");

    s.push_back("say " + q("The first dummy: top hits take 30 %, center hits 70 % of 25"));
    s.push_back("steer-to Dummy1 within 0.9 timeout 20");
    s.push_back("wait 0.5");
    // By the shares named above, a top hit takes 7.5 and a center hit 17.5, so sixteen landed
    // swings take from 120 to 280. The check after the loop does not wait, so the dummy must be
    // beaten by then.
    for (int i = 0; i < 16; ++i) swing(s);
    s.push_back("expect field Dummy1 RagdollStandalone.currentHealth <= 0");
    s.push_back("say " +
                q("  Dummy1 beaten: health {field Dummy1 RagdollStandalone.currentHealth}"));

    s.push_back("say " + q("Out to the yard: the first opponent"));
    s.push_back("steer-to Opponent1 within 3 timeout 20");
    s.push_back("button RightStickClick");
    s.push_back("wait 0.1");
    s.push_back("release RightStickClick");
    s.push_back("wait-until field Training/Camera LockOnTargetControl.target Opponent1 timeout 2");
    s.push_back("say " + q("  locked on to Opponent1"));
    // A script has no branches, so all 26 rounds are played even if the opponent falls sooner; the
    // wait after the loop decides whether it was enough.
    for (int i = 0; i < 26; ++i) {
        // It moves as it fights: close in again before each swing.
        s.push_back("steer-to Opponent1 within 1 timeout 8");
        swing(s);
    }
    s.push_back("wait-until field Opponent1 CharacterMotor.currentHealth <= 0 timeout 5");
    s.push_back("say " + q("  Opponent1 beaten; the attendant's health is "
                           "{field Player CharacterMotor.currentHealth}"));

    s.push_back("say " + q("To the second opponent behind the raised shield; its cudgel knocks "
                           "her down"));
    // The shield button stays held through the whole approach and is let go only after the
    // knock-down.
    s.push_back("button LB");
    s.push_back("wait-until field Player CharacterMotor.defending true timeout 2");
    s.push_back("say " + q("  blocking"));
    s.push_back("steer-to Opponent2 within 1 timeout 30");
    s.push_back("wait-until field Player CharacterMotor.ragdolled true timeout 30");
    s.push_back("release LB");
    s.push_back("say " + q("  knocked into a ragdoll"));
    // The order of the two ragdoll waits matters: the field is false before the blow too, so
    // waiting for false alone could pass before she ever fell.
    s.push_back("wait-until field Player CharacterMotor.ragdolled false timeout 20");
    s.push_back("say " +
                q("  back on her feet, health {field Player CharacterMotor.currentHealth}"));
    return s;
}

// Any name but Training, an empty one included, gets the whole game, whose script first waits for
// the main menu.
std::vector<std::string> autoplayScriptFor(const std::string& startScene) {
    return startScene == scenes::Training ? trainingAutoplayScript() : autoplayScript();
}

// The factory keeps a reference to the registry, which must therefore stay in place for as long as
// steps are made from it.
void registerAutoplaySteps(StepRegistry& registry) {
    registry.add("dismiss-ads", [&registry](const Words& a) -> std::unique_ptr<Step> {
        if (!a.empty()) throw ScenarioError("usage: dismiss-ads");
        // Looked up when a dismiss-ads step is made, not when it is registered, so press may be
        // added to the registry after this call.
        const StepFactory* press = registry.find("press");
        if (!press) throw ScenarioError("dismiss-ads needs the press step");
        // Each dismiss-ads line gets a press step of its own, since a step remembers how far it
        // has come and cannot be started over.
        return std::make_unique<DismissAds>(
            (*press)({"AdvertisingService/Overlay/Interstitial/Close"}));
    });
}

}  // namespace aisle::app
