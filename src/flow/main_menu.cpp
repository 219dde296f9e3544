/*
 * Runs the main menu's buttons: most show or hide a panel, load a scene or open a page. Level
 * selection is the one scene reached through a delay, with the overlay shown while an interstitial
 * is requested and an event logged. The sound choice lives in two places, the audio volume and the
 * SoundMuted setting; setSound writes both, and applyStoredSound carries the setting back into the
 * volume.
 */
#include "flow/main_menu.h"

#include "flow/keys.h"
#include "monetization/advertising_service.h"
#include "monetization/events_calling.h"
#include "platform/audio.h"
#include "platform/engine.h"

namespace aisle {

void applyStoredSound(Engine& engine) {
    // Only a stored 1 mutes, so a setting that was never written leaves the volume untouched.
    if (engine.readSetting(keys::SoundMuted) != 1) return;  // on: as the audio starts
    if (auto* audio = engine.subsystem<Audio>()) audio->setVolume(0);
}

void MainMenu::bind(Ops<MainMenu>& ops) {
    ops.add("levelselection", &MainMenu::levelselection);
    // levelselection reaches this operation by its name through invoke, so the string here and the
    // one there must match.
    ops.add("load", &MainMenu::load);
    ops.add("training", &MainMenu::training);
    ops.add("Options", &MainMenu::Options);
    ops.add("back", &MainMenu::back);
    ops.add("soundOn", &MainMenu::soundOn);
    ops.add("SoundOff", &MainMenu::SoundOff);
    ops.add("exit", &MainMenu::exit);
    ops.add("Nobutton", &MainMenu::Nobutton);
    ops.add("quit", &MainMenu::quit);
    ops.add("Btnprivacypolicy", &MainMenu::Btnprivacypolicy);
    ops.add("Btnaccept", &MainMenu::Btnaccept);
    ops.add("privacypolicy", &MainMenu::privacypolicy);
    ops.add("RateUsButton", &MainMenu::RateUsButton);
    ops.add("Moregameslink", &MainMenu::Moregameslink);
    ops.add("Game1", &MainMenu::Game1);
    ops.add("Game2", &MainMenu::Game2);
    ops.add("banner", &MainMenu::banner);
}

void MainMenu::show(const ObjectRef& o, bool on) {
    setActive(o, on);
}

void MainMenu::open(const std::string& url) {
    if (!url.empty()) engine().openUrl(url);  // an empty address is no page: nothing to open
}

void MainMenu::levelselection() {
    // The 5 s match the loading bar, which fills at 0.2 a second by default. The load is scheduled
    // before the ad and event services are looked up, so it does not depend on either being
    // present.
    invoke("load", 5);
    show(Loading, true);
    if (auto* ads = engine().service<AdvertisingService>())
        ads->requestInterstitial("levelSelection");
    if (auto* events = engine().service<EventsCalling>()) events->LogEvent(1);
}

void MainMenu::load() {
    engine().loadScene(scenes::LevelSelection);
}

void MainMenu::training() {
    engine().loadScene(scenes::Training);
}

void MainMenu::Options() {
    show(PopUp, true);
}

void MainMenu::back() {
    show(PopUp, false);
}

void MainMenu::start() {
    const Audio* audio = engine().subsystem<Audio>();
    // The live volume decides when there is an audio subsystem, and the stored choice stands in
    // only without one. Any volume above 0 counts as on.
    const bool on = audio ? audio->volume() > 0 : engine().readSetting(keys::SoundMuted) != 1;
    show(SoundOnn, on);
    show(SoundOfff, !on);
}

void MainMenu::setSound(bool on) {
    if (auto* audio = engine().subsystem<Audio>()) audio->setVolume(on ? 1.f : 0.f);
    // The setting is the inverse of the argument: 1 means muted. It is written even without an
    // audio subsystem, so the choice is still kept.
    engine().writeSetting(keys::SoundMuted, on ? 0 : 1);
    show(SoundOnn, on);
    show(SoundOfff, !on);
}

void MainMenu::soundOn() {
    setSound(true);
}

void MainMenu::SoundOff() {
    setSound(false);
}

void MainMenu::exit() {
    show(exitpanel, true);
}

void MainMenu::Nobutton() {
    show(exitpanel, false);
    // Closing the exit panel also hides the medium rectangle ad.
    if (auto* ads = engine().service<AdvertisingService>()) ads->hideMediumRectangle();
}

void MainMenu::quit() {
    engine().quit();
}

void MainMenu::Btnprivacypolicy() {
    show(privacypanel, true);
}

void MainMenu::Btnaccept() {
    show(privacypanel, false);
}

void MainMenu::privacypolicy() {
    open(privacyPolicyUrl);
}

void MainMenu::RateUsButton() {
    open(rateUsUrl);
}

void MainMenu::Moregameslink() {
    open(moreGamesUrl);
}

void MainMenu::Game1() {
    open(game1Url);
}

void MainMenu::Game2() {
    open(game2Url);
}

void MainMenu::banner() {
    open(game2Url);
}

}  // namespace aisle
