// SDL events into the engine's Input, on SDL's dummy video driver (no display needed): mouse
// and touch positions, one finger at a time, keys by place, and the pause when the window goes.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/input.h"
#include "platform/install.h"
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
    void finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event ev{};
        ev.type = type;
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

TEST_F(SdlInputTest, OneFingerDrivesTheTouchPointerAndASecondCannotTakeItOver) {
    finger(SDL_FINGERDOWN, 7, 0.25f, 0.5f);
    finger(SDL_FINGERDOWN, 8, 0.75f, 0.5f);   // a second finger lands on the item too
    finger(SDL_FINGERMOTION, 8, 0.9f, 0.9f);  // and moves: ignored
    finger(SDL_FINGERMOTION, 7, 0.5f, 0.25f);
    finger(SDL_FINGERUP, 8, 0.9f, 0.9f);
    finger(SDL_FINGERUP, 7, 0.5f, 0.25f);
    finger(SDL_FINGERMOTION, 8, 0.1f, 0.1f);  // still ignored: it landed during the drag
    finger(SDL_FINGERDOWN, 9, 0.5f, 0.5f);    // a new touch after the first lifted is the pointer
    frame();
    EXPECT_EQ(heard, (std::vector<std::string>{"down 1 320,360", "move 1 640,540", "up 1 640,540",
                                               "down 1 640,360"}));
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
    frame();
    ASSERT_TRUE(in.keyHeld("up"));
    ASSERT_TRUE(in.pointerHeld(kMousePointer));

    windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    windowEvent(SDL_WINDOWEVENT_MINIMIZED);
    frame();
    EXPECT_EQ(pauser->heard, (std::vector<bool>{true}));
    EXPECT_FALSE(in.keyHeld("up"));  // the player stops walking
    EXPECT_FALSE(in.pointerHeld(kMousePointer));
    EXPECT_TRUE(input->minimised());

    windowEvent(SDL_WINDOWEVENT_RESTORED);  // back on screen but not focused yet: still away
    frame();
    EXPECT_EQ(pauser->heard, (std::vector<bool>{true}));
    windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    frame();
    frame();
    EXPECT_EQ(pauser->heard, (std::vector<bool>{true, false}));
}

}  // namespace
}  // namespace aisle::sdl
