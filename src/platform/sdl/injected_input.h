#pragma once
// A window test's hand on the game: a file of commands, one a line, read as it grows (the test
// appends to it while the game runs and watches the trace between), each turned into what SDL
// reports for a real device. A game controller is plugged in through SDL's virtual joystick and
// its buttons, sticks and triggers are set on it, so SDL's game-controller layer reports them as
// it does a real pad's; fingers are SDL touch events pushed onto SDL's queue. Either way they
// reach the game through the same SdlInput as a player's. Only the window tests use it: the
// window opens one when the environment variable AISLE_TEST_INPUT names the file.
//
//   pad attach | pad detach               the game takes a pad up in the frame after it is
//                                          plugged in: what it does before that is lost
//   pad press NAME | pad release NAME     the input's button names: A, B, X, Y, RB, LB, RT, LT,
//                                          LeftStickClick, RightStickClick, Start, Back
//   pad stick left|right X Y              each -1 .. 1, y up
//   pad trigger RT|LT V                   0 .. 1
//   finger down|move|up ID X Y            ID any whole number; X Y window units from the
//                                          top-left, as xdotool counts
//
// Each command played is a debug line in the log ("test input: " and the command), so a test
// can wait until the game has it; blank lines and lines starting with # are skipped; a line it
// cannot read is one warning in the log, and the rest still play.
#include <cstdint>
#include <string>
#include <string_view>

struct SDL_Window;

namespace aisle {
class Log;
}

namespace aisle::sdl {

inline constexpr const char* kTestInputVariable = "AISLE_TEST_INPUT";

class InjectedInput {
  public:
    InjectedInput(Log& log, SDL_Window* window, std::string path);
    ~InjectedInput();
    InjectedInput(const InjectedInput&) = delete;
    InjectedInput& operator=(const InjectedInput&) = delete;

    // Plays every whole line added to the file since the last call.
    void poll();
    // One command, as if read from the file; false (and a warning) when it cannot be played.
    bool play(std::string_view line);

  private:
    bool fail(std::string_view line, std::string_view why);
    bool pad(std::string_view line, std::string_view what, std::string_view rest);
    bool finger(std::string_view line, std::string_view what, std::string_view rest);
    void detach();

    Log& log_;
    SDL_Window* window_;
    std::string path_;
    std::uintmax_t readUpTo_ = 0;  // bytes of the file played (or kept in partial_)
    std::string partial_;          // a line not finished yet
    void* pad_ = nullptr;          // SDL_Joystick, the virtual pad while attached
    std::int32_t padId_ = -1;      // its instance id
};

}  // namespace aisle::sdl
