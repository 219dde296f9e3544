#include "content/menu_scenes.h"

#include <string>

#include "content/ui_kit.h"
#include "flow/keys.h"
#include "flow/level_selection.h"
#include "flow/loading.h"
#include "flow/main_menu.h"
#include "flow/result_screens.h"
#include "flow/splash.h"
#include "monetization/ad_hooks.h"
#include "monetization/advertising_service.h"
#include "monetization/events_calling.h"
#include "platform/animator.h"
#include "platform/engine.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"

namespace aisle::content {

namespace {

SceneObject& backdrop(SceneObject& canvasObject, const std::string& title,
                      const std::string& line) {
    SceneObject& bg = cover(canvasObject, "Background", palette::sky);
    panel(bg, "Band", at::top, {0, 0}, {1280, 260}, palette::navy);
    label(bg, "Title", title, at::top, {0, -40}, {1100, 100}, 72, palette::cream);
    label(bg, "Subtitle", line, at::top, {0, -150}, {1100, 50}, 30, palette::white);
    return bg;
}

// A small pop-up panel in the middle of the screen, hidden.
SceneObject& popUp(SceneObject& parent, std::string name, const std::string& title, Vec2 size) {
    SceneObject& shade = cover(parent, std::move(name), palette::shade);
    SceneObject& box = panel(shade, "Box", at::centre, {0, 0}, size, palette::cream);
    label(box, "Title", title, at::top, {0, -50}, {size.x - 40, 60}, 40, palette::navy);
    shade.setActive(false);
    return shade;
}

}  // namespace

void buildSplash(Engine& e) {
    SceneObject& root = e.createObject(std::string(scenes::Splash));
    root.add<Splash>();
    SceneObject& ui = canvas(e, "Canvas", 0, &root);
    SceneObject& bg =
        backdrop(ui, "Aisle Service", "Serve every passenger before the time runs out");
    label(bg, "Hint", "Boarding...", at::bottom, {0, 120}, {600, 50}, 32, palette::navy);

    // The two services the whole game shares; both stay alive across every scene load.
    SceneObject& analytics = e.createObject("EventsCalling");
    auto& events = analytics.add<EventsCalling>();
    events.eventsData = {
        {"game_opened", "session", 0},
        {"level_selection_opened", "play", 1},
        {"level_paused", "pause", 2},
        {"first_level_won", "level", 1},
    };
    SceneObject& ads = e.createObject("AdvertisingService");
    ads.add<AdvertisingService>();
}

void buildMainMenu(Engine& e) {
    SceneObject& root = e.createObject(std::string(scenes::MainMenu));
    auto& menu = root.add<MainMenu>();
    menu.privacyPolicyUrl = pages::privacyPolicy;
    menu.rateUsUrl = pages::storePage;
    menu.moreGamesUrl = pages::developerPage;
    menu.game1Url = pages::game1;
    menu.game2Url = pages::game2;

    SceneObject& ui = canvas(e, "Canvas", 0, &root);
    SceneObject& bg =
        backdrop(ui, "Aisle Service", "Boarding complete. Your passengers are hungry!");
    // The title pulses a little once the menu has settled.
    SceneObject* title = bg.child("Title");
    title->add<Animator>().setEnabled(false);
    title->add<OnEnabledWait>();

    button(ui, "Play", "Play", at::centre, {0, -10}, {360, 100})
        .onClick.add(menu, "levelselection");
    button(ui, "OptionsButton", "Options", at::centre, {0, -120}, {300, 80}, palette::navy)
        .onClick.add(menu, "Options");
    button(ui, "ExitButton", "Exit", at::centre, {0, -220}, {300, 80}, palette::navy)
        .onClick.add(menu, "exit");
    button(ui, "PrivacyButton", "Privacy", at::bottomLeft, {40, 24}, {200, 64}, palette::navy)
        .onClick.add(menu, "Btnprivacypolicy");
    button(ui, "RateUs", "Rate us", at::bottomRight, {-40, 24}, {200, 64}, palette::navy)
        .onClick.add(menu, "RateUsButton");
    button(ui, "MoreGames", "More games", at::bottomRight, {-260, 24}, {220, 64}, palette::navy)
        .onClick.add(menu, "Moregameslink");

    // Options: sound on and off with their markers, and two of the maker's other games.
    SceneObject& options = popUp(ui, "PopUp", "Options", {640, 460});
    SceneObject& box = *options.child("Box");
    button(box, "SoundOn", "Sound on", at::centre, {-140, 80}, {240, 80})
        .onClick.add(menu, "soundOn");
    button(box, "SoundOffButton", "Sound off", at::centre, {140, 80}, {240, 80})
        .onClick.add(menu, "SoundOff");
    Text& on =
        label(box, "SoundOnn", "Sound is on", at::centre, {0, 0}, {400, 44}, 30, palette::good);
    Text& off =
        label(box, "SoundOfff", "Sound is off", at::centre, {0, 0}, {400, 44}, 30, palette::bad);
    off.object().setActive(false);
    button(box, "Game1", "Galley Rush", at::centre, {-140, -50}, {240, 70}, palette::navy)
        .onClick.add(menu, "Game1");
    button(box, "Game2", "Boarding Call", at::centre, {140, -50}, {240, 70}, palette::navy)
        .onClick.add(menu, "Game2");
    button(box, "Back", "Back", at::bottom, {0, 60}, {200, 70}).onClick.add(menu, "back");

    SceneObject& exitPanel = popUp(ui, "ExitPanel", "Leave the cabin?", {560, 300});
    SceneObject& exitBox = *exitPanel.child("Box");
    button(exitBox, "Yes", "Yes", at::bottom, {-120, 70}, {200, 80}, palette::bad)
        .onClick.add(menu, "quit");
    button(exitBox, "No", "No", at::bottom, {120, 70}, {200, 80}, palette::good)
        .onClick.add(menu, "Nobutton");

    SceneObject& privacy = popUp(ui, "PrivacyPanel", "Your privacy", {760, 440});
    SceneObject& privacyBox = *privacy.child("Box");
    label(privacyBox, "Notice",
          "We keep your progress on this device. Ads and anonymous game statistics help us "
          "keep the game free.",
          at::centre, {0, 20}, {680, 140}, 26, palette::ink);
    button(privacyBox, "ReadPolicy", "Read the policy", at::bottom, {-160, 70}, {280, 76},
           palette::navy)
        .onClick.add(menu, "privacypolicy");
    button(privacyBox, "Accept", "Accept", at::bottom, {160, 70}, {240, 76}, palette::good)
        .onClick.add(menu, "Btnaccept");

    SceneObject& loading = loadingOverlay(ui);

    menu.PopUp = options.ref();
    menu.SoundOnn = on.object().ref();
    menu.SoundOfff = off.object().ref();
    menu.Loading = loading.ref();
    menu.exitpanel = exitPanel.ref();
    menu.privacypanel = privacy.ref();
}

void buildLevelSelection(Engine& e) {
    SceneObject& root = e.createObject(std::string(scenes::LevelSelection));
    auto& level = root.add<Level>();
    SceneObject& ui = canvas(e, "Canvas", 0, &root);
    SceneObject& bg = cover(ui, "Background", palette::sky);
    panel(bg, "Band", at::top, {0, 0}, {1280, 140}, palette::navy);
    label(bg, "Title", "Choose your flight", at::top, {0, -25}, {900, 90}, 56, palette::cream);

    // Five flights a row, three rows; a locked flight carries a lock marker that offers the
    // rewarded unlock, so pressing a locked level asks for the ad.
    for (int n = 1; n <= levels::kCount; ++n) {
        int col = (n - 1) % 5, row = (n - 1) / 5;
        Vec2 pos{-440.f + 220.f * static_cast<float>(col), 140.f - 150.f * static_cast<float>(row)};
        Button& b = button(ui, "Level" + std::to_string(n), "Flight " + std::to_string(n),
                           at::centre, pos, {190, 120});
        b.onClick.add(level, "level_start", levels::indexOf(n)).add(level, "Nextbutton");
        level.LevelButtons[n - 1] = b.refAs<Button>();
        if (n == 1) continue;
        b.setInteractable(false);
        Button& lock = button(ui, "Lock" + std::to_string(n),
                              "Flight " + std::to_string(n) + "\nlocked: watch an ad", at::centre,
                              pos, {190, 120}, palette::locked);
        lock.object().child("Caption")->get<Text>()->fontSize = 22;
        lock.onClick.add(level, "level_unlock", n);
        level.Locks[n - 1] = lock.object().ref();
    }

    button(ui, "Back", "Back", at::bottomLeft, {40, 30}, {220, 72}, palette::navy)
        .onClick.add(level, "back");
    button(ui, "Home", "Menu", at::bottomLeft, {280, 30}, {220, 72}, palette::navy)
        .onClick.add(level, "Levelback");
    Button& howTo =
        button(ui, "HowTo", "How to play", at::bottomRight, {-40, 30}, {260, 72}, palette::navy);
    SceneObject& help = popUp(ui, "PopUp", "How to play", {820, 460});
    SceneObject& helpBox = *help.child("Box");
    label(helpBox, "Steps",
          "Walk to the passenger with the marker and take the order.\nWhen every order is taken, "
          "fetch the food in the galley.\nWalk to each trolley and drag the right food onto "
          "the passenger.",
          at::centre, {0, 20}, {760, 220}, 26, palette::ink);
    button(helpBox, "Close", "Got it", at::bottom, {0, 60}, {220, 72}).onClick.add(level, "Cancel");
    howTo.onClick.addSetActive(help, true);

    SceneObject& loading = loadingOverlay(ui);
    level.Loading = loading.ref();
    level.PopUp = help.ref();
}

namespace {

template <class Screen>
void buildResult(Engine& e, std::string_view sceneName, const std::string& title,
                 const std::string& line, const char* homeOp) {
    SceneObject& root = e.createObject(std::string(sceneName));
    auto& screen = root.add<Screen>();
    SceneObject& ui = canvas(e, "Canvas", 0, &root);
    backdrop(ui, title, line);
    label(ui, "ScoreCaption", "Score", at::centre, {0, 40}, {400, 50}, 34, palette::navy);
    Text& score = label(ui, "ScoreText", "", at::centre, {0, -20}, {400, 80}, 64, palette::navy);
    button(ui, "Levels", "Levels", at::centre, {-170, -160}, {280, 96})
        .onClick.add(screen, "Levels");
    button(ui, "Home", "Home", at::centre, {170, -160}, {280, 96}, palette::navy)
        .onClick.add(screen, homeOp);
    SceneObject& loading = loadingOverlay(ui);
    screen.ScoreText = score.template refAs<Text>();
    screen.loading = loading.ref();
}

}  // namespace

void buildGameComplete(Engine& e) {
    buildResult<GameComplete>(e, scenes::GameComplete, "Flight served!",
                              "Every passenger got what they asked for.", "home");
}

void buildGameOver(Engine& e) {
    buildResult<GameOver>(e, scenes::GameOver, "Mission failed",
                          "A passenger did not get their order in time.", "Home");
}

}  // namespace aisle::content
