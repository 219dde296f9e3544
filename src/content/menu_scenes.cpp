/*
 * Builds the splash, main menu, level selection and two result screens as trees of objects. Each
 * builder makes a root named for its scene, puts the screen's component on it and hangs one canvas
 * below. Clicks reach a component's operations by name, and the component gets references to the
 * panels and texts it has to change. Later siblings draw over earlier ones, so pop-ups follow the
 * buttons they cover and a loading overlay comes last. Parts such as Canvas, Box and Title are
 * found again by child name, so those names are part of the wiring.
 */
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
    // The shade covers the whole parent and is the object returned, so switching it switches the
    // box and its contents too. Callers reach the inside through the child named Box.
    SceneObject& shade = cover(parent, std::move(name), palette::shade);
    SceneObject& box = panel(shade, "Box", at::centre, {0, 0}, size, palette::cream);
    label(box, "Title", title, at::top, {0, -50}, {size.x - 40, 60}, 40, palette::navy);
    shade.setActive(false);
    return shade;
}

// A sound marker: a frame behind the button of that choice and a line under the buttons.
SceneObject& soundMarker(SceneObject& box, std::string name, const std::string& line, Vec2 buttonAt,
                         Color color) {
    SceneObject& marker = box.engine().createObject(std::move(name), &box);
    // Stretched over the box, the marker shares its centre, so the frame can take the same
    // coordinates as the button.
    addStretchedRect(marker);
    // At 264 by 104 the frame shows 12 units on every side of a 240 by 80 button. The marker must
    // be made before that button, or the frame would cover it.
    SceneObject& frame = panel(marker, "Frame", at::centre, buttonAt, {264, 104}, color);
    frame.get<Image>()->raycastTarget = false;
    label(marker, "Text", line, at::centre, {0, 0}, {400, 44}, 30, color);
    return marker;
}

}  // namespace

// The screen hangs under the Splash root, while EventsCalling and AdvertisingService are created
// with no parent, so neither belongs to that root.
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
    // exit and quit are separate operations: this button calls exit, and Yes in the exit panel
    // calls quit. The privacy buttons differ likewise, with Btnprivacypolicy here and
    // privacypolicy inside the panel. Keep the spelling and case of these names.
    button(ui, "ExitButton", "Exit", at::centre, {0, -220}, {300, 80}, palette::navy)
        .onClick.add(menu, "exit");
    button(ui, "PrivacyButton", "Privacy", at::bottomLeft, {40, 24}, {200, 64}, palette::navy)
        .onClick.add(menu, "Btnprivacypolicy");
    button(ui, "RateUs", "Rate us", at::bottomRight, {-40, 24}, {200, 64}, palette::navy)
        .onClick.add(menu, "RateUsButton");
    button(ui, "MoreGames", "More games", at::bottomRight, {-260, 24}, {220, 64}, palette::navy)
        .onClick.add(menu, "Moregameslink");
    // Beside the privacy button, clear of the menu's own buttons.
    button(ui, "TrainingButton", "Training", at::bottomLeft, {260, 24}, {220, 64}, palette::good)
        .onClick.add(menu, "training");

    // Options: sound on and off. The markers show which one is on: a frame behind the chosen
    // button and a line saying so; the component keeps them true to the sound.
    SceneObject& options = popUp(ui, "PopUp", "Options", {680, 480});
    SceneObject& box = *options.child("Box");
    SceneObject& on = soundMarker(box, "SoundOnn", "Sound is on", {-140, 80}, palette::good);
    SceneObject& off = soundMarker(box, "SoundOfff", "Sound is off", {140, 80}, palette::bad);
    // Both markers put their line at the centre of the box, so only one should be active at a
    // time. The scene starts with the sound shown as on.
    off.setActive(false);
    button(box, "SoundOn", "Sound on", at::centre, {-140, 80}, {240, 80}, palette::navy)
        .onClick.add(menu, "soundOn");
    button(box, "SoundOffButton", "Sound off", at::centre, {140, 80}, {240, 80}, palette::navy)
        .onClick.add(menu, "SoundOff");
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

    SceneObject& privacy = popUp(ui, "PrivacyPanel", "Your privacy", {940, 460});
    SceneObject& privacyBox = *privacy.child("Box");
    label(privacyBox, "Notice",
          "We keep your progress on this device. Ads and anonymous game statistics help us "
          "keep the game free.",
          at::centre, {0, 30}, {860, 150}, 30, palette::ink);
    button(privacyBox, "ReadPolicy", "Read the policy", at::bottom, {-300, 60}, {270, 76},
           palette::navy)
        .onClick.add(menu, "privacypolicy");
    // The ad partner's own privacy page, through the advertising service.
    Button& adsPolicy = button(privacyBox, "AdsPolicy", "Ads privacy", at::bottom, {0, 60},
                               {270, 76}, palette::navy);
    adsPolicy.onClick.add(adsPolicy.object().add<PrivacyPolicyBtn>(), "VisitWebsite");
    button(privacyBox, "Accept", "Accept", at::bottom, {300, 60}, {240, 76}, palette::good)
        .onClick.add(menu, "Btnaccept");

    SceneObject& loading = loadingOverlay(ui);

    // The references are handed over once the panels exist. PopUp is the options panel here,
    // whereas on the level selection it is the help panel.
    menu.PopUp = options.ref();
    menu.SoundOnn = on.ref();
    menu.SoundOfff = off.ref();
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

    // Five flights a row, three rows, each card with its best stars. A locked flight carries a
    // lock marker; tapping it asks whether to watch an ad for it.
    for (int n = 1; n <= levels::kCount; ++n) {
        // Counting from zero gives the column by remainder and the row by division: flight 7 has
        // index 6, so column 1 and row 1, at (-220, -10). Steps of 220 and 150 leave 30 units
        // between cards of 190 by 120.
        int col = (n - 1) % 5, row = (n - 1) / 5;
        Vec2 pos{-440.f + 220.f * static_cast<float>(col), 140.f - 150.f * static_cast<float>(row)};
        Button& b = button(ui, "Level" + std::to_string(n), "Flight " + std::to_string(n),
                           at::centre, pos, {190, 120});
        // The caption moves up 16 units to make room for the stars along the bottom of the card.
        b.object().child("Caption")->get<RectTransform>()->setAnchoredPosition({0, 16});
        Text& best =
            label(b.object(), "Stars", "", at::bottom, {0, 6}, {180, 44}, 32, palette::cream);
        // Without this the stars text could catch a tap meant for the card under it.
        best.raycastTarget = false;
        // One tap makes two calls: level_start gets this flight's index, and Nextbutton is added
        // after it. Keep that order.
        b.onClick.add(level, "level_start", levels::indexOf(n)).add(level, "Nextbutton");
        level.LevelButtons[n - 1] = b.refAs<Button>();
        level.BestStars[n - 1] = best.refAs<Text>();
        // Flight 1 starts open: its card stays clickable, it gets no lock, and Locks[0] is not
        // filled here.
        if (n == 1) continue;
        b.setInteractable(false);
        // The lock has the card's place and size and is made after it, so it hides the card and
        // takes the tap.
        Button& lock =
            button(ui, "Lock" + std::to_string(n), "Flight " + std::to_string(n) + "\nlocked",
                   at::centre, pos, {190, 120}, palette::locked);
        level.Locks[n - 1] = lock.object().ref();
    }
    button(ui, "Back", "Back", at::bottomLeft, {40, 30}, {220, 72}, palette::navy)
        .onClick.add(level, "back");
    button(ui, "Home", "Menu", at::bottomLeft, {280, 30}, {220, 72}, palette::navy)
        .onClick.add(level, "Levelback");
    Button& howTo =
        button(ui, "HowTo", "How to play", at::bottomRight, {-40, 30}, {260, 72}, palette::navy);
    SceneObject& help = popUp(ui, "PopUp", "How to play", {900, 500});
    SceneObject& helpBox = *help.child("Box");
    label(helpBox, "Steps",
          "Walk to the passenger with the marker and take the order.\nWhen every order is taken, "
          "fetch the food in the galley.\nWalk to each trolley and drag the right food onto "
          "the passenger.",
          at::centre, {0, 20}, {820, 260}, 30, palette::ink);
    button(helpBox, "Close", "Got it", at::bottom, {0, 60}, {220, 72}).onClick.add(level, "Cancel");
    // Wired only now because the click needs the help panel, which has to be made after the button
    // to cover it.
    howTo.onClick.addSetActive(help, true);

    // The questions come after every card and button, so they draw over all of them.
    for (int n = 2; n <= levels::kCount; ++n) {
        SceneObject& ask =
            popUp(ui, "Unlock" + std::to_string(n),
                  "Watch an ad to open flight " + std::to_string(n) + "?", {800, 320});
        SceneObject& askBox = *ask.child("Box");
        Button& watch =
            button(askBox, "Watch", "Watch ad", at::bottom, {-160, 60}, {280, 88}, palette::good);
        // The reward runs through this adapter: Watch closes the question and calls
        // CallRewardedAd, and OnRewardComplete is tied to the operation named after the flight,
        // lvl7 for flight 7. Closing the question unlocks nothing by itself, and Not now does no
        // more than close it.
        auto& reward = watch.object().add<RewardedAdAdapter>();
        reward.PlacementName = levels::rewardPlacement(n);
        reward.OnRewardComplete.add(level, "lvl" + std::to_string(n));
        watch.onClick.addSetActive(ask, false).add(reward, "CallRewardedAd");
        button(askBox, "NotNow", "Not now", at::bottom, {160, 60}, {280, 88}, palette::navy)
            .onClick.addSetActive(ask, false);
        // The first loop filled this slot for flights 2 and up. Starting this loop at 1 would read
        // the unfilled Locks[0].
        Button* lock = level.Locks[n - 1].get()->get<Button>();
        lock->onClick.addSetActive(ask, true);
    }

    SceneObject& unlocked = popUp(ui, "Unlocked", "", {640, 300});
    SceneObject& unlockedBox = *unlocked.child("Box");
    button(unlockedBox, "Ok", "OK", at::bottom, {0, 60}, {260, 88}, palette::good)
        .onClick.add(level, "closeUnlocked");
    level.Unlocked = unlocked.ref();
    // The pop-up is made with an empty title, and Level gets that Text so the message can be set
    // later.
    level.UnlockedText = unlockedBox.child("Title")->get<Text>()->refAs<Text>();

    SceneObject& loading = loadingOverlay(ui);
    // Leaving for a flight (or the menu) is where the game asks for its loading interstitial.
    loading.add<LoadInter>();
    level.Loading = loading.ref();
    level.PopUp = help.ref();
}

namespace {

// Builds what the two result screens share and returns the component, whose object is the scene
// root. flightButton and addLoading start from that object and find Canvas under it. homeOp is a
// parameter because the operation is spelt home on GameComplete and Home on GameOver.
template <class Screen>
Screen& buildResult(Engine& e, std::string_view sceneName, const std::string& title,
                    const std::string& line, const char* homeOp, Vec2 scoreAt) {
    SceneObject& root = e.createObject(std::string(sceneName));
    auto& screen = root.add<Screen>();
    SceneObject& ui = canvas(e, "Canvas", 0, &root);
    backdrop(ui, title, line);
    // scoreAt places both texts: at (-240, 0) the caption goes to (-240, 40) and the number to
    // (-240, -20).
    label(ui, "ScoreCaption", "Score", at::centre, scoreAt + Vec2{0, 40}, {400, 50}, 34,
          palette::navy);
    Text& score = label(ui, "ScoreText", "", at::centre, scoreAt + Vec2{0, -20}, {400, 80}, 64,
                        palette::navy);
    button(ui, "Levels", "Levels", at::centre, {-160, -285}, {280, 80})
        .onClick.add(screen, "Levels");
    button(ui, "Home", "Home", at::centre, {160, -285}, {280, 80}, palette::navy)
        .onClick.add(screen, homeOp);
    screen.ScoreText = score.template refAs<Text>();
    return screen;
}

// The screen's own way back into a flight, above the other two; hidden until the screen knows
// that flight is open.
void flightButton(ResultScreen& screen, const char* name, const char* caption, const char* op) {
    SceneObject& ui = *screen.object().child("Canvas");
    // Centres 115 apart leave 27 units between this 96 high button and the 80 high row at y -285.
    Button& b = button(ui, name, caption, at::centre, {0, -170}, {340, 96}, palette::good);
    b.onClick.add(screen, op);
    b.object().setActive(false);
    screen.flightButton = b.object().ref();
}

// Last, so it covers everything else.
void addLoading(ResultScreen& screen) {
    screen.loading = loadingOverlay(*screen.object().child("Canvas")).ref();
}

}  // namespace

void buildGameComplete(Engine& e) {
    // The score goes to the left here, leaving the right for the stars and the time left.
    auto& screen =
        buildResult<GameComplete>(e, scenes::GameComplete, "Flight served!",
                                  "Every passenger got what they asked for.", "home", {-240, 0});
    SceneObject& ui = *screen.object().child("Canvas");
    // The stars count up one by one, the time left that earned them beside them.
    constexpr Color gold{1, 0.78f, 0.1f, 1};
    screen.StarsText =
        label(ui, "Stars", "", at::centre, {220, 30}, {420, 90}, 80, gold).refAs<Text>();
    screen.TimeLeftText =
        label(ui, "TimeLeft", "", at::centre, {220, -35}, {420, 44}, 30, palette::navy)
            .refAs<Text>();
    screen.BestText =
        label(ui, "Best", "", at::centre, {0, -90}, {800, 44}, 30, palette::navy).refAs<Text>();
    flightButton(screen, "NextFlight", "Next flight", "Nextflight");
    addLoading(screen);
}

void buildGameOver(Engine& e) {
    auto& screen = buildResult<GameOver>(e, scenes::GameOver, "Mission failed",
                                         "The flight is over.", "Home", {0, 0});
    SceneObject& ui = *screen.object().child("Canvas");
    // The reason has no label of its own: it takes over the backdrop's subtitle, which starts as
    // "The flight is over." and can be rewritten through this reference.
    screen.Reason = ui.child("Background")->child("Subtitle")->get<Text>()->refAs<Text>();
    flightButton(screen, "Retry", "Retry", "Retry");
    addLoading(screen);
}

}  // namespace aisle::content
