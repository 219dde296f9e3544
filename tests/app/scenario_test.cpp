// The scenario player in-process: parsing, outcomes, and what a failure reports. The real
// executable runs the scenario files under CTest.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "app/scenario.h"
#include "platform/engine.h"
#include "platform/runtime_probe.h"
#include "platform/ui/text.h"

namespace aisle {
namespace {

namespace fs = std::filesystem;
using app::ScenarioError;
using app::ScenarioPlayer;
using app::StepOutcome;
using app::StepRegistry;
using rtest::kFrame;

// Menu shows "Play", has a hidden panel, and goes to Game after one second.
class GoLater : public Component {
  public:
    static void bind(Ops<GoLater>& ops) { ops.add("go", &GoLater::go); }
    void go() { engine().loadScene("Game"); }

  protected:
    // Checks on Menu must settle within this second, as the 0.5 s wait-until after a 0.1 s wait
    // does; the passing scenario waits up to 2 s to see the change.
    void start() override { invoke("go", 1); }
};

// Fields a scenario reads by name, of each kind, and an operation taking a number.
class Gauge : public Component {
  public:
    // Scenarios read the mode as its number: Idle is 0, Busy is 1.
    enum class Mode { Idle, Busy };
    static void bind(Ops<Gauge>& ops) {
        ops.field("health", &Gauge::health);
        ops.field("down", &Gauge::down);
        ops.field("label", &Gauge::label);
        ops.field("mode", &Gauge::mode);
        // Bound to a function rather than a member, so it is computed when read: a health of 69.9
        // gives 34.95.
        ops.field("half", [](const Gauge& g) -> double { return g.health / 2; });
        ops.add("hit", &Gauge::hit);
    }
    void hit(int value) {
        // The extra 0.1 makes a fraction that a float cannot hold exactly: hit(30) leaves about
        // 69.9, so reading it back needs a tolerance. A following hit(70) takes 70.1, leaving
        // about -0.2, and sets down.
        health -= static_cast<float>(value) + 0.1f;
        down = health <= 0;
        mode = Mode::Busy;
    }
    float health = 100;
    bool down = false;
    // The space forces a scenario to quote the value, and lets a case show that "two" alone does
    // not match.
    std::string label = "two words";
    Mode mode = Mode::Idle;
};

void registerScenes(Engine& e) {
    // Steps such as "Gauge.health" and "component:Gauge" look the type up by this name; GoLater is
    // not named in a scenario.
    e.registerType<Gauge>("Gauge");
    e.registerScene("Menu", [](Engine& en) {
        SceneObject& root = en.createObject("Menu");
        root.add<GoLater>();
        root.add<Gauge>();
        en.createObject("Title", &root).add<Text>("Play");
        // Hidden but present, so that steps can tell "hidden" from "no object".
        en.createObject("Panel", &root).setActive(false);
    });
    e.registerScene("Game", [](Engine& en) {
        SceneObject& root = en.createObject("Game");
        en.createObject("Title", &root).add<Text>("Go");
    });
}

class ScenarioTest : public ::testing::Test {
  protected:
    // Done here and not in a constructor, because ASSERT_* needs a function that returns void.
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "aisle-scenario-XXXXXX").string();
        // mkdtemp writes the unique name over the X's in place, so the string must be writable and
        // dir_ is taken from it afterwards.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        registerScenes(engine);
        engine.startWith("Menu");
    }
    void TearDown() override {
        // With an error code remove_all reports instead of throwing, so a leftover directory does
        // not fail the test.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    fs::path write(const std::string& text) {
        // Each call overwrites the same file, so a player must have read its text before the next
        // write; its constructor does that.
        fs::path file = dir_ / "case.scn";
        std::ofstream(file, std::ios::trunc) << text;
        return file;
    }
    // As the headless runner does: poll before each frame until the scenario settles.
    StepOutcome play(ScenarioPlayer& player) {
        // The bound makes a scenario that never settles return Running, which fails the caller's
        // check, instead of hanging the test.
        for (int i = 0; i < 6000; ++i) {
            StepOutcome o = player.poll(engine);
            if (o.kind != StepOutcome::Running) return o;
            engine.frame(kFrame);
        }
        return StepOutcome::running();
    }

    fs::path dir_;
    StepRegistry steps;
    Engine engine;
};

TEST_F(ScenarioTest, PassingScenarioRunsEveryStep) {
    ScenarioPlayer player(steps, write("# menu first\n"
                                       "expect scene Menu\n"
                                       "expect text Menu/Title \"Play\"\n"
                                       "expect active Menu/Panel false\n"
                                       "wait-until scene Game timeout 2\n"
                                       "expect text */Title Go\n"
                                       "wait 0.5\n"
                                       "expect setting Coins 0\n"));
    // Eight lines, but the comment is not a step.
    EXPECT_EQ(player.stepCount(), 7u);
    EXPECT_EQ(play(player).kind, StepOutcome::Done);
    EXPECT_EQ(engine.currentScene(), "Game");
}

// hit takes an int: 30 and the float 70 are delivered, the latter converted, while a string is
// refused with a log line and leaves health at 69.9. The last check proves that the float arrived,
// since down is set only by a hit.
TEST_F(ScenarioTest, FieldsReadByNameAndMessagesOfTheWrongKindRefused) {
    ScenarioPlayer player(
        steps, write("expect field Menu Gauge.health 100\n"
                     "expect field component:Gauge Gauge.down false\n"
                     "expect field Menu Gauge.label \"two words\"\n"
                     "expect field Menu Gauge.mode 0\n"
                     "expect field Menu Gauge.health <= 100\n"
                     "expect field Menu Gauge.health > 99.99\n"
                     "send Menu hit int 30\n"
                     // 69.9 is within the tolerance of neither 70 nor 69.8
                     "expect field Menu Gauge.health 69.9\n"
                     "expect field Menu Gauge.half 34.95\n"
                     "expect field Menu Gauge.mode 1\n"
                     "send Menu hit string thirty\n"
                     "expect log \"message \\\"hit\\\" to Menu takes int, got string: not "
                     "delivered\"\n"
                     "expect field Menu Gauge.health 69.9\n"
                     "send Menu hit float 70\n"
                     "expect field Menu Gauge.down true\n"));
    EXPECT_EQ(play(player).kind, StepOutcome::Done) << player.currentStep();
}

struct FailCase {
    const char* step;
    const char* expected;
    const char* seen;
};
// GoogleTest finds this by argument-dependent lookup and prints the step for a parameter instead
// of its raw bytes.
void PrintTo(const FailCase& c, std::ostream* os) {
    *os << c.step;
}

// ScenarioTest is already a Test, so only the parameter interface is added; TestWithParam would
// bring in a second Test base.
class FailingStep : public ScenarioTest, public ::testing::WithParamInterface<FailCase> {};

TEST_P(FailingStep, ReportsTheStepWhatWasExpectedAndWhatWasSeen) {
    const FailCase& p = GetParam();
    fs::path file = write("wait 0.1\n# the one that fails:\n" + std::string(p.step) + "\nwait 1\n");
    ScenarioPlayer player(steps, file);
    StepOutcome out = play(player);
    ASSERT_EQ(out.kind, StepOutcome::Failed);
    EXPECT_EQ(out.expected, p.expected);
    EXPECT_EQ(out.seen, p.seen);
    EXPECT_EQ(player.currentStep(), file.string() + ":3: " + p.step);
}

// A flag compares with true or false only, so "down 0" fails although down is false. Text must
// match whole, and < is strict, so a health of 100 fails "< 100". A wait-until adds its time limit
// to what was expected.
INSTANTIATE_TEST_SUITE_P(
    Runtime, FailingStep,
    ::testing::Values(
        FailCase{"expect scene Game", "scene Game", "scene Menu"},
        FailCase{"expect active Menu/Panel true", "Menu/Panel shown", "Menu/Panel hidden"},
        FailCase{"expect active Menu/Nope false", "Menu/Nope hidden", "no object Menu/Nope"},
        FailCase{"expect text Menu/Title \"Start game\"", "Menu/Title says \"Start game\"",
                 "Menu/Title says \"Play\""},
        FailCase{"expect text Menu \"Play\"", "Menu says \"Play\"", "Menu has no text label"},
        FailCase{"expect setting Coins 3", "setting Coins = 3", "setting Coins = 0"},
        FailCase{"expect log \"boom\"", "log line \"boom\"", "no log lines"},
        FailCase{"expect field Menu Gauge.health 70", "Menu Gauge.health = 70",
                 "Menu Gauge.health = 100"},
        FailCase{"expect field Menu Gauge.health 99.8", "Menu Gauge.health = 99.8",
                 "Menu Gauge.health = 100"},
        FailCase{"expect field Menu Gauge.health < 100", "Menu Gauge.health < 100",
                 "Menu Gauge.health = 100"},
        FailCase{"expect field Menu Gauge.down >= 0", "Menu Gauge.down >= 0",
                 "Menu Gauge.down is a flag, not a number"},
        FailCase{"expect field Menu Gauge.health full", "Menu Gauge.health = full",
                 "Menu Gauge.health = 100 (a number; full is not)"},
        FailCase{"expect field Menu Gauge.down 0", "Menu Gauge.down = 0",
                 "Menu Gauge.down = false"},
        FailCase{"expect field Menu Gauge.label two", "Menu Gauge.label = two",
                 "Menu Gauge.label = \"two words\""},
        FailCase{"expect field Menu Gauge.speed 1", "Menu Gauge.speed = 1",
                 "no field speed bound on Gauge"},
        FailCase{"expect field Menu Meter.health 1", "Menu Meter.health = 1",
                 "no component type Meter"},
        FailCase{"expect field Menu/Title Gauge.health 100", "Menu/Title Gauge.health = 100",
                 "Menu/Title has no Gauge"},
        FailCase{"send Menu/Nope hit", "Menu/Nope shown", "no shown object Menu/Nope"},
        FailCase{"wait-until text Menu/Title Stop timeout 0.5",
                 "Menu/Title says \"Stop\" within 0.500000 s", "Menu/Title says \"Play\""}));

TEST_F(ScenarioTest, BadFilesAreRefusedNamingTheLine) {
    struct Case {
        const char* line;
        const char* message;
    };
    // Values are checked on reading: "timeout inf" is refused although a Menu condition would hold
    // at once. 2147483648 is one more than a 32-bit int holds. A "timeout" without a number counts
    // as a surplus word of the condition, hence the usage text of scene.
    const Case cases[] = {
        {"bogus", "unknown step: bogus"},
        {"wait soon", "\"soon\" is not a number of seconds (0 or more)"},
        {"wait -1", "\"-1\" is not a number of seconds (0 or more)"},
        {"wait nan", "\"nan\" is not a number of seconds (0 or more)"},
        {"wait-until scene Menu timeout inf", "\"inf\" is not a number of seconds (0 or more)"},
        {"wait", "usage: wait SECONDS"},
        {"expect text Menu/Title \"Play", "unclosed double quote"},
        {"expect active Menu maybe", "expected true or false, got: maybe"},
        {"expect colour Menu red", "unknown condition: colour"},
        {"expect setting Coins 1.5",
         "\"1.5\" is not a whole number (from -2147483648 to 2147483647)"},
        {"expect setting Coins 2147483648",
         "\"2147483648\" is not a whole number (from -2147483648 to 2147483647)"},
        {"expect scene", "usage: scene NAME"},
        {"wait-until scene Game timeout", "usage: scene NAME"},
        {"expect field Menu health 1", "usage: field PATH Component.field VALUE (not \"health\")"},
        {"expect field Menu Gauge. 1", "usage: field PATH Component.field VALUE (not \"Gauge.\")"},
        {"expect field Menu Gauge.health", "usage: field PATH Component.field [<|<=|>|>=] VALUE"},
        {"expect field Menu Gauge.health == 1",
         "usage: field PATH Component.field [<|<=|>|>=] VALUE (not \"==\")"},
        {"send Menu", "usage: send PATH MESSAGE [bool|int|float|string VALUE]"},
        {"send Menu hit long 3",
         "usage: send PATH MESSAGE [bool|int|float|string VALUE] (not \"long\")"},
        {"send Menu hit int three",
         "\"three\" is not a whole number (from -2147483648 to 2147483647)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        fs::path file = write(std::string("expect scene Menu\n\n") + c.line + "\n");
        try {
            ScenarioPlayer player(steps, file);
            ADD_FAILURE() << "accepted";
        } catch (const ScenarioError& e) {
            EXPECT_EQ(std::string(e.what()), file.string() + ":3: " + c.message);
        }
    }
    // A file that is not there throws the same type as a bad line, so one catch serves both.
    EXPECT_THROW(ScenarioPlayer(steps, dir_ / "missing.scn"), ScenarioError);
}

TEST(ScenarioWords, QuotesGroupAndEscapeHashStartsAComment) {
    struct Case {
        const char* line;
        std::vector<std::string> words;
    };
    const Case cases[] = {
        {"wait 1.5", {"wait", "1.5"}},
        {"  expect\ttext  A/B \"two words\"  # note", {"expect", "text", "A/B", "two words"}},
        {R"(expect text A "say \"hi\" \\o/")", {"expect", "text", "A", R"(say "hi" \o/)"}},
        {R"(expect text A "")", {"expect", "text", "A", ""}},
        {"expect text A \"# not a comment\"", {"expect", "text", "A", "# not a comment"}},
        {"# only a comment", {}},
        {"wait 1\r", {"wait", "1"}},
    };
    for (const Case& c : cases) EXPECT_EQ(app::splitWords(c.line), c.words) << c.line;
}

}  // namespace
}  // namespace aisle
