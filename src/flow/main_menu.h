#pragma once
// The main menu: play (to level selection behind the loading overlay), options, sound on/off,
// exit with its confirmation, the privacy notice and the link buttons.
#include <string>

#include "platform/component.h"
#include "platform/handle.h"

namespace aisle {

class Engine;

// Sets the global volume from the player's stored choice (at start-up: a relaunch keeps it).
void applyStoredSound(Engine& engine);

class MainMenu : public Component {
  public:
    static void bind(Ops<MainMenu>& ops);

    ObjectRef PopUp;
    ObjectRef SoundOnn;
    ObjectRef SoundOfff;
    ObjectRef Loading;
    ObjectRef exitpanel;
    ObjectRef privacypanel;

    // The pages the link buttons open: exact https:// addresses, set by the scene.
    std::string privacyPolicyUrl;
    std::string rateUsUrl;
    std::string moreGamesUrl;
    std::string game1Url;
    std::string game2Url;

    void levelselection();
    void load();
    // The crew training ground, at once: no ad, no analytics event.
    void training();
    void Options();
    void back();
    void soundOn();
    void SoundOff();
    void exit();
    void Nobutton();
    void quit();
    void Btnprivacypolicy();
    void Btnaccept();
    void privacypolicy();
    void RateUsButton();
    void Moregameslink();
    void Game1();
    void Game2();
    void banner();

  protected:
    // The markers show the sound as it is, whichever scene set it.
    void start() override;

  private:
    void setSound(bool on);
    void show(const ObjectRef& o, bool on);
    void open(const std::string& url);
};

}  // namespace aisle
