// SDL events into the engine's Input, on SDL's dummy video driver (no display needed): mouse
// and touch positions, a pointer for each finger, keys by place, and the pause when the window
// goes.
#include <gtest/gtest.h>

#include <SDL.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/input.h"
#include "platform/install.h"
#include "platform/sdl/injected_input.h"
#include "platform/sdl/sdl_input.h"

namespace aisle::sdl {
namespace {

class Pauser : public Component {
  public:
    static void bind(Ops<Pauser>& ops) { ops.add("applicationPause", &Pauser::applicationPause); }
    void applicationPause(bool paused) { heard.push_back(paused); }
    std::vector<bool> heard;
};

class SdlInputTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window = SDL_CreateWindow("test", 0, 0, 1280, 720, 0);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        installSubsystems(e);
        e.registerType<Pauser>("Pauser");
        pauser = &e.createObject("Level").add<Pauser>();
        e.subsystem<Input>()->addPointerListener([this](const PointerEvent& p) {
            const char* phase[] = {"down", "move", "up"};
            heard.push_back(std::string(phase[int(p.phase)]) + " " + std::to_string(p.id) + " " +
                            std::to_string(int(p.position.x)) + "," +
                            std::to_string(int(p.position.y)));
        });
        input = std::make_unique<SdlInput>(e, window);
    }
    void TearDown() override {
        input.reset();
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
    }
    void frame() {
        input->beforeFrame();
        e.frame(1.0 / 60);
    }
    void mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
        SDL_Event ev{};
        ev.type = type;
        if (type == SDL_MOUSEMOTION) {
            ev.motion.x = x;
            ev.motion.y = y;
        } else {
            ev.button.button = button;
            ev.button.x = x;
            ev.button.y = y;
        }
        input->handle(ev);
    }
    void finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID touch = 1) {
        SDL_Event ev{};
        ev.type = type;
        ev.tfinger.touchId = touch;
        ev.tfinger.fingerId = id;
        ev.tfinger.x = x;
        ev.tfinger.y = y;
        input->handle(ev);
    }
    void key(Uint32 type, SDL_Scancode sc, bool repeat = false) {
        SDL_Event ev{};
        ev.type = type;
        ev.key.keysym.scancode = sc;
        ev.key.repeat = repeat;
        input->handle(ev);
    }
    void windowEvent(SDL_WindowEventID id) {
        SDL_Event ev{};
        ev.type = SDL_WINDOWEVENT;
        ev.window.event = static_cast<Uint8>(id);
        input->handle(ev);
    }

    Engine e;
    SDL_Window* window = nullptr;
    std::unique_ptr<SdlInput> input;
    Pauser* pauser = nullptr;
    std::vector<std::string> heard;
};

TEST_F(SdlInputTest, TheMouseIsPointerZeroCountedFromTheBottomLeft) {
    mouse(SDL_MOUSEBUTTONDOWN, 100, 20, SDL_BUTTON_RIGHT);  // only the left button presses
    mouse(SDL_MOUSEBUTTONDOWN, 100, 20);
    mouse(SDL_MOUSEMOTION, 300, 120);
    mouse(SDL_MOUSEBUTTONUP, 300, 120);
    frame();
    EXPECT_EQ(heard,
              (std::vector<std::string>{"down 0 100,700", "move 0 300,600", "up 0 300,600"}));
}

// Each finger is a pointer of its own from landing to lifting, the lowest free number first,
// so a thumb on the stick and a finger on a button (or a drag) never mix.
struct FingerCase {
    const char* name;
    struct Event {
        Uint32 type;
        SDL_FingerID finger;
        float x, y;
        SDL_TouchID touch = 1;
    };
    std::vector<Event> events;
    std::vector<std::string> heard;
};

void PrintTo(const FingerCase& c, std::ostream* os) {
    *os << c.name;
}

class Fingers : public SdlInputTest, public ::testing::WithParamInterface<FingerCase> {};

TEST_P(Fingers, EachFingerIsItsOwnPointer) {
    for (const FingerCase::Event& f : GetParam().events)
        finger(f.type, f.finger, f.x, f.y, f.touch);
    frame();
    EXPECT_EQ(heard, GetParam().heard);
}

constexpr Uint32 kDown = SDL_FINGERDOWN, kMove = SDL_FINGERMOTION, kUp = SDL_FINGERUP;

INSTANTIATE_TEST_SUITE_P(
    Sdl, Fingers,
    ::testing::Values(
        FingerCase{"OneFingerIsPointerOne",
                   {{kDown, 7, 0.25f, 0.5f}, {kMove, 7, 0.5f, 0.25f}, {kUp, 7, 0.5f, 0.25f}},
                   {"down 1 320,360", "move 1 640,540", "up 1 640,540"}},
        // A thumb holds the stick while the other hand presses and lets go: neither moves
        // or lifts the other.
        FingerCase{"TwoFingersAtOnce",
                   {{kDown, 7, 0.1f, 0.75f},
                    {kMove, 7, 0.05f, 0.75f},
                    {kDown, 8, 0.9f, 0.75f},
                    {kMove, 8, 0.9f, 0.5f},
                    {kUp, 8, 0.9f, 0.5f},
                    {kMove, 7, 0.08f, 0.75f},
                    {kUp, 7, 0.08f, 0.75f}},
                   {"down 1 128,180", "move 1 64,180", "down 2 1152,180", "move 2 1152,360",
                    "up 2 1152,360", "move 1 102,180", "up 1 102,180"}},
        FingerCase{"ALiftedFingersNumberGoesToTheNextThatLands",
                   {{kDown, 7, 0.5f, 0.5f},
                    {kDown, 8, 0.25f, 0.5f},
                    {kUp, 7, 0.5f, 0.5f},
                    {kDown, 9, 0.75f, 0.5f},
                    {kDown, 10, 1, 0}},
                   {"down 1 640,360", "down 2 320,360", "up 1 640,360", "down 1 960,360",
                    "down 3 1280,720"}},
        FingerCase{"OneFingerIdOnTwoScreensIsTwoFingers",
                   {{kDown, 0, 0.5f, 0.5f, 1}, {kDown, 0, 0.25f, 0.5f, 2}, {kUp, 0, 0.5f, 0.5f, 1}},
                   {"down 1 640,360", "down 2 320,360", "up 1 640,360"}},
        FingerCase{"AFingerLandingAgainWithoutLiftingKeepsItsNumber",
                   {{kDown, 7, 0.5f, 0.5f}, {kDown, 8, 0.25f, 0.5f}, {kDown, 7, 0.75f, 0.5f}},
                   {"down 1 640,360", "down 2 320,360", "down 1 960,360"}},
        FingerCase{"MovesAndLiftsOfFingersNeverDownAreNothing",
                   {{kMove, 5, 0.5f, 0.5f}, {kUp, 5, 0.5f, 0.5f}},
                   {}},
        // The mouse is pointer 0 already; SDL may also report it as a made-up touch.
        FingerCase{
            "TouchesMadeUpFromTheMouseAreLeftOut",
            {{kDown, 0, 0.5f, 0.5f, SDL_MOUSE_TOUCHID}, {kUp, 0, 0.5f, 0.5f, SDL_MOUSE_TOUCHID}},
            {}}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(SdlInputTest, FingersBeyondTheMostAtOnceWaitUntilOneLifts) {
    for (int f = 0; f <= kMaxFingers; ++f) finger(SDL_FINGERDOWN, 100 + f, 0.5f, 0.5f);
    finger(SDL_FINGERMOTION, 100 + kMaxFingers, 0.25f, 0.5f);  // the one too many
    frame();
    ASSERT_EQ(heard.size(), std::size_t(kMaxFingers));
    EXPECT_EQ(heard.back(), "down " + std::to_string(kMaxFingers) + " 640,360");
    heard.clear();
    finger(SDL_FINGERUP, 103, 0.5f, 0.5f);
    finger(SDL_FINGERDOWN, 200, 0.5f, 0.5f);
    frame();
    EXPECT_EQ(heard, (std::vector<std::string>{"up 4 640,360", "down 4 640,360"}));
}

TEST_F(SdlInputTest, KeysGoByTheirPlaceAndBackMeansEscape) {
    Input& in = *e.subsystem<Input>();
    key(SDL_KEYDOWN, SDL_SCANCODE_W);
    key(SDL_KEYDOWN, SDL_SCANCODE_W, true);  // auto-repeat is not a new press
    key(SDL_KEYDOWN, SDL_SCANCODE_F5);       // not a key the game knows: dropped quietly
    key(SDL_KEYDOWN, SDL_SCANCODE_AC_BACK);
    frame();
    EXPECT_TRUE(in.keyHeld("w"));
    EXPECT_TRUE(in.keyPressed("escape"));
    EXPECT_EQ(in.movement().y, 1);
    key(SDL_KEYUP, SDL_SCANCODE_W);
    key(SDL_KEYUP, SDL_SCANCODE_AC_BACK);
    key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE);
    frame();
    EXPECT_FALSE(in.keyHeld("w"));
    EXPECT_TRUE(in.keyPressed("escape"));

    for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc) {
        const std::string_view name = keyNameForScancode(sc);
        if (!name.empty()) {
            EXPECT_TRUE(isKeyName(name)) << name;
        }
    }
}

TEST_F(SdlInputTest, GoingAwayPausesOnceAndLetsGoOfWhatWasHeld) {
    Input& in = *e.subsystem<Input>();
    key(SDL_KEYDOWN, SDL_SCANCODE_UP);
    mouse(SDL_MOUSEBUTTONDOWN, 640, 360);
    finger(SDL_FINGERDOWN, 7, 0.1f, 0.8f);
    finger(SDL_FINGERDOWN, 8, 0.9f, 0.8f);
    frame();
    ASSERT_TRUE(in.keyHeld("up"));
    ASSERT_EQ(in.pointersHeld().size(), 3u);

    windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    windowEvent(SDL_WINDOWEVENT_MINIMIZED);
    frame();
    EXPECT_EQ(pauser->heard, (std::vector<bool>{true}));
    EXPECT_FALSE(in.keyHeld("up"));  // the player stops walking
    EXPECT_TRUE(in.pointersHeld().empty()) << "the mouse and both fingers let go";
    EXPECT_TRUE(input->minimised());

    windowEvent(SDL_WINDOWEVENT_RESTORED);  // back on screen but not focused yet: still away
    frame();
    EXPECT_EQ(pauser->heard, (std::vector<bool>{true}));
    windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    frame();
    frame();
    EXPECT_EQ(pauser->heard, (std::vector<bool>{true, false}));
}

// A game controller plugged in through SDL's virtual joystick: its buttons, triggers and sticks
// reach the Input as they would from a real pad.
class SdlPadTest : public SdlInputTest {
  protected:
    void SetUp() override {
        // The dummy window never has the focus, and SDL keeps a pad's events from a window
        // without it.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        SdlInputTest::SetUp();
        index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                          SDL_CONTROLLER_BUTTON_MAX, 0);
        ASSERT_GE(index, 0) << SDL_GetError();
        joystick = SDL_JoystickOpen(index);
        ASSERT_NE(joystick, nullptr) << SDL_GetError();
        pump();
    }
    void TearDown() override {
        if (joystick) SDL_JoystickClose(joystick);
        if (index >= 0) SDL_JoystickDetachVirtual(index);
        SdlInputTest::TearDown();
    }
    // SDL's own events (the pad's) into the input, then a frame.
    void pump() {
        SDL_JoystickUpdate();
        SDL_GameControllerUpdate();
        SDL_PumpEvents();
        for (SDL_Event ev; SDL_PollEvent(&ev);) input->handle(ev);
        frame();
    }
    void button(SDL_GameControllerButton b, bool down) {
        SDL_JoystickSetVirtualButton(joystick, b, down ? 1 : 0);
        pump();
    }
    void axis(SDL_GameControllerAxis a, Sint16 value) {
        SDL_JoystickSetVirtualAxis(joystick, a, value);
        pump();
    }
    // A virtual pad's triggers run over the whole axis; the controller reports them 0 .. 1.
    void trigger(SDL_GameControllerAxis a, float pulled) {
        axis(a, static_cast<Sint16>(pulled * 65535.f - 32768.f));
    }
    int index = -1;
    SDL_Joystick* joystick = nullptr;
};

TEST_F(SdlPadTest, ButtonsTriggersAndSticksReachTheInputByName) {
    Input& in = *e.subsystem<Input>();
    struct Case {
        SDL_GameControllerButton sdl;
        const char* name;
    };
    for (Case c :
         {Case{SDL_CONTROLLER_BUTTON_A, "A"}, Case{SDL_CONTROLLER_BUTTON_B, "B"},
          Case{SDL_CONTROLLER_BUTTON_X, "X"}, Case{SDL_CONTROLLER_BUTTON_Y, "Y"},
          Case{SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, "RB"},
          Case{SDL_CONTROLLER_BUTTON_LEFTSHOULDER, "LB"},
          Case{SDL_CONTROLLER_BUTTON_LEFTSTICK, "LeftStickClick"},
          Case{SDL_CONTROLLER_BUTTON_RIGHTSTICK, "RightStickClick"},
          Case{SDL_CONTROLLER_BUTTON_START, "Start"}, Case{SDL_CONTROLLER_BUTTON_BACK, "Back"}}) {
        button(c.sdl, true);
        EXPECT_TRUE(in.buttonPressed(c.name)) << c.name;
        EXPECT_TRUE(in.buttonHeld(c.name)) << c.name;
        button(c.sdl, false);
        EXPECT_TRUE(in.buttonReleased(c.name)) << c.name;
        EXPECT_FALSE(in.buttonHeld(c.name)) << c.name;
    }

    // A trigger presses past half-way and lets go only below a third.
    trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.3f);
    EXPECT_FALSE(in.buttonHeld("RT"));
    trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.6f);
    EXPECT_TRUE(in.buttonPressed("RT"));
    trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.4f);
    EXPECT_TRUE(in.buttonHeld("RT"));
    trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.1f);
    EXPECT_TRUE(in.buttonReleased("RT"));
    trigger(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 1);
    EXPECT_TRUE(in.buttonHeld("LT"));

    // The left stick moves (up is up), the right one looks; near the centre is centred.
    axis(SDL_CONTROLLER_AXIS_LEFTY, -32767);
    EXPECT_NEAR(in.movement().y, 1, 1e-3f);
    axis(SDL_CONTROLLER_AXIS_LEFTY, 3000);
    EXPECT_EQ(in.movement(), (Vec2{0, 0}));
    axis(SDL_CONTROLLER_AXIS_RIGHTX, 32767);
    EXPECT_NEAR(in.look().x, 1, 1e-3f);

    // Going away lets go of the pad too.
    windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    frame();
    EXPECT_FALSE(in.buttonHeld("LT"));
    EXPECT_EQ(in.look(), (Vec2{0, 0}));
}

TEST_F(SdlPadTest, UnpluggingAPadLetsGoOfItsButtons) {
    Input& in = *e.subsystem<Input>();
    button(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, true);
    ASSERT_TRUE(in.buttonHeld("LB"));
    SDL_JoystickClose(joystick);
    joystick = nullptr;
    SDL_JoystickDetachVirtual(index);
    index = -1;
    pump();
    frame();
    EXPECT_FALSE(in.buttonHeld("LB"));
}

// The window tests' injected pad and fingers: commands appended to a file come through SDL (the
// virtual joystick, pushed touch events) and the SdlInput like a player's.
class InjectedInputTest : public SdlInputTest {
  protected:
    void SetUp() override {
        SdlInputTest::SetUp();
        file = std::filesystem::temp_directory_path() /
               ("aisle-injected-" + std::to_string(::getpid()) + ".txt");
        std::filesystem::remove(file);
        injected = std::make_unique<InjectedInput>(e.log(), window, file.string());
    }
    void TearDown() override {
        injected.reset();
        std::filesystem::remove(file);
        SdlInputTest::TearDown();
    }
    // Appends to the file, as a test does, then one pass of the window's loop.
    void write(const std::string& text) {
        std::ofstream(file, std::ios::app) << text;
        injected->poll();
        SDL_PumpEvents();
        for (SDL_Event ev; SDL_PollEvent(&ev);) input->handle(ev);
        frame();
    }
    std::filesystem::path file;
    std::unique_ptr<InjectedInput> injected;
};

TEST_F(InjectedInputTest, APadAndFingersPlayedFromTheFileReachTheInput) {
    Input& in = *e.subsystem<Input>();
    write("pad attach\n");
    ASSERT_TRUE(e.log().contains("game controller connected: Aisle Service test pad"));
    write("# a comment, then a blank line\n\npad press A\npad stick left -1 0\n");
    EXPECT_TRUE(in.buttonHeld("A"));
    EXPECT_NEAR(in.movement().x, -1, 1e-3f);
    EXPECT_FALSE(in.buttonHeld("RT")) << "a virtual pad's trigger starts half pulled";
    write("pad press RT\nfinger down 3 640 360\nfinger up 3 64");  // the last line not done yet
    EXPECT_TRUE(in.buttonHeld("RT"));
    EXPECT_EQ(heard, (std::vector<std::string>{"down 1 640,360"}));
    write("0 360\n");
    EXPECT_EQ(heard, (std::vector<std::string>{"down 1 640,360", "up 1 640,360"}));
    EXPECT_TRUE(e.log().contains("test input: finger up 3 640 360"));
    write("pad detach\n");
    EXPECT_FALSE(in.buttonHeld("A")) << "unplugged, it lets go";
    EXPECT_EQ(in.movement(), (Vec2{0, 0}));
}

TEST_F(InjectedInputTest, ALineItCannotPlayIsOneWarningAndTheRestStillPlay) {
    for (const char* line :
         {"pad press A", "pad", "mouse down 1 2 3", "pad wiggle", "finger down 1 2",
          "finger tap 1 2 3", "finger down one 2 3", "finger down 1 2 nan"}) {
        const std::size_t before = e.log().lines().size();
        EXPECT_FALSE(injected->play(line)) << line;
        ASSERT_EQ(e.log().lines().size(), before + 1) << line;
        EXPECT_EQ(e.log().lines().back().level, LogLevel::Warning) << line;
        EXPECT_NE(e.log().lines().back().text.find(line), std::string::npos) << line;
    }
    ASSERT_TRUE(injected->play("pad attach"));
    EXPECT_FALSE(injected->play("pad attach")) << "a second pad";
    for (const char* line : {"pad press Jump", "pad stick middle 0 0", "pad stick left x 0",
                             "pad trigger RT", "pad trigger A 1", "pad press"})
        EXPECT_FALSE(injected->play(line)) << line;
    write("");  // the game takes the pad up before its buttons count
    write("pad nod\npad press B\n");
    EXPECT_TRUE(e.subsystem<Input>()->buttonHeld("B"));
}

TEST_F(SdlInputTest, HiddenAndShownBetweenTwoFramesStillPausesOnce) {
    // A browser runs no frames while its page is hidden: both events come in one go.
    windowEvent(SDL_WINDOWEVENT_HIDDEN);
    windowEvent(SDL_WINDOWEVENT_SHOWN);
    frame();
    EXPECT_EQ(pauser->heard, (std::vector<bool>{true}));
    frame();
    frame();
    EXPECT_EQ(pauser->heard, (std::vector<bool>{true, false}));
    // Focus lost and back in one go the same way, once each.
    windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    frame();
    frame();
    frame();
    EXPECT_EQ(pauser->heard, (std::vector<bool>{true, false, true, false}));
}

}  // namespace
}  // namespace aisle::sdl
