// The trace (JSON lines a test or a bug report reads), the seeded random range, and the web
// address check in front of the launcher.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <nlohmann/json.hpp>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/ui/text.h"
#include "platform/url_opener.h"
#include "runtime_probe.h"

namespace aisle {
namespace {

using rtest::kFrame;
using rtest::runFrames;

std::vector<nlohmann::ordered_json> parseLines(const std::string& text) {
    std::vector<nlohmann::ordered_json> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) out.push_back(nlohmann::ordered_json::parse(line));
    return out;
}

TEST(RuntimeTrace, EveryEventIsOneJsonLineWithTimeFrameAndEventFirst) {
    std::ostringstream out;
    Engine e;
    e.trace().setOutput(&out);
    e.registerScene("Menu", [](Engine& en) {
        SceneObject& root = en.createObject("Menu");
        en.createObject("Title", &root).add<Text>("Hi");
    });
    e.startWith("Menu");
    e.setTimeScale(2);  // the trace keeps unscaled time
    runFrames(e, 61);
    SceneObject& title = *e.find("Title");
    title.setActive(false);
    title.get<Text>()->setText("Bye \"quoted\"\n");
    e.writeSetting("Coins", 12);
    e.log().info("hello");
    e.trace().event("custom", {{"path", "Menu/Title"}, {"n", 3}});

    auto lines = parseLines(out.str());
    ASSERT_EQ(lines.size(), 7u) << out.str();
    for (const auto& l : lines) {
        std::vector<std::string> keys;
        for (auto it = l.begin(); it != l.end(); ++it) keys.push_back(it.key());
        ASSERT_GE(keys.size(), 3u);
        EXPECT_EQ((std::vector<std::string>(keys.begin(), keys.begin() + 3)),
                  (std::vector<std::string>{"t", "frame", "ev"}));
    }
    using J = nlohmann::ordered_json;
    EXPECT_EQ(lines[0], J::parse(R"({"t":0,"frame":0,"ev":"scene","name":"Menu"})"));
    EXPECT_EQ(lines[1], J::parse(R"({"t":0,"frame":0,"ev":"timescale","value":2.0})"));
    EXPECT_EQ(lines[2],
              J::parse(R"({"t":1.0,"frame":61,"ev":"active","path":"Menu/Title","value":false})"));
    EXPECT_EQ(lines[3]["text"], "Bye \"quoted\"\n");
    EXPECT_EQ(lines[4],
              J::parse(R"({"t":1.0,"frame":61,"ev":"setting","key":"Coins","value":12})"));
    EXPECT_EQ(lines[5],
              J::parse(R"({"t":1.0,"frame":61,"ev":"log","level":"info","line":"hello"})"));
    EXPECT_EQ(lines[6]["n"], 3);
}

// A little game: random draws drive texts, visibility, stored settings, delayed calls and
// sequences. Its trace must not depend on anything but the seed.
class Dice : public Component {
  public:
    static constexpr unsigned kPhases = kUpdate;
    static void bind(Ops<Dice>& ops) { ops.add("roll", &Dice::roll); }
    void roll() {
        const int face = engine().random().range(1, 7);
        object().get<Text>()->setText("rolled " + std::to_string(face));
        engine().writeSetting("LastRoll", face);
        invoke("roll", engine().random().range(1, 30) / 60.0);
    }

  protected:
    void start() override {
        roll();
        startSequence(blink(object().ref(), &engine()));
    }
    void update() override {
        if (engine().random().range(0, 50) == 0) engine().log().info("lucky frame");
    }
    static Task blink(ObjectRef self, Engine* e) {
        for (;;) {
            co_await waitSeconds(e->random().range(1, 4) / 10.0);
            SceneObject* pip = self ? self->child("Pip") : nullptr;
            if (pip) pip->setActive(!pip->activeSelf());
        }
    }
};

std::string playDice(std::uint64_t seed) {
    std::ostringstream out;
    EngineConfig config;
    config.seed = seed;
    Engine e(std::move(config));
    e.trace().setOutput(&out);
    e.registerScene("Table", [](Engine& en) {
        for (int i = 0; i < 3; ++i) {
            SceneObject& die = en.createObject("Die" + std::to_string(i));
            die.add<Text>();
            die.add<Dice>();
            en.createObject("Pip", &die);
        }
    });
    e.startWith("Table");
    runFrames(e, 300);
    return out.str();
}

TEST(RuntimeTrace, SameInputsAndSeedGiveByteIdenticalTraces) {
    const std::string first = playDice(7);
    EXPECT_GT(first.size(), 1000u);
    EXPECT_EQ(first, playDice(7));
    EXPECT_NE(first, playDice(8));
}

TEST(RuntimeRandom, SameSeedSameDrawsKnownValuesAndBounds) {
    struct Range {
        int min, maxExclusive;
    };
    const Range ranges[] = {{0, 1}, {0, 10}, {-5, 5}, {1, 7}, {INT_MIN, INT_MAX}, {-3, 0}};
    for (const Range& r : ranges) {
        SCOPED_TRACE(std::to_string(r.min) + ".." + std::to_string(r.maxExclusive));
        Random a(11), b(11);
        std::set<int> seen;
        for (int i = 0; i < 2000; ++i) {
            const int v = a.range(r.min, r.maxExclusive);
            ASSERT_EQ(v, b.range(r.min, r.maxExclusive));
            ASSERT_GE(v, r.min);
            ASSERT_LT(v, r.maxExclusive);
            seen.insert(v);
        }
        const long long span = static_cast<long long>(r.maxExclusive) - r.min;
        if (span <= 10) {
            EXPECT_EQ(static_cast<long long>(seen.size()), span) << "every value drawn";
        }
    }
    // An empty range gives its minimum and draws nothing.
    Random r(3), fresh(3);
    EXPECT_EQ(r.range(5, 5), 5);
    EXPECT_EQ(r.range(9, 2), 9);
    EXPECT_EQ(r.next(), fresh.next());
    for (int i = 0; i < 1000; ++i) {
        const float f = r.range(-1.5f, 2.5f);
        ASSERT_GE(f, -1.5f);
        ASSERT_LE(f, 2.5f);
    }
    // Traces are compared across builds and machines: the draws for a seed never change.
    Random golden(42);
    std::vector<int> draws;
    for (int i = 0; i < 8; ++i) draws.push_back(golden.range(0, 100));
    EXPECT_EQ(draws, (std::vector<int>{76, 41, 44, 26, 95, 40, 79, 83}));
    Random other(43);
    EXPECT_NE(other.range(0, 1 << 30), Random(42).range(0, 1 << 30));
}

struct UrlCase {
    const char* url;
    bool ok;
};
void PrintTo(const UrlCase& c, std::ostream* os) {
    *os << '"' << c.url << '"';
}

class WebAddress : public ::testing::TestWithParam<UrlCase> {};

TEST_P(WebAddress, OnlyExactHttpsAddressesPass) {
    EXPECT_EQ(isSafeHttpsUrl(GetParam().url), GetParam().ok) << GetParam().url;
}

INSTANTIATE_TEST_SUITE_P(
    Runtime, WebAddress,
    ::testing::Values(
        UrlCase{"https://example.com", true}, UrlCase{"https://example.com/", true},
        UrlCase{"https://play.example.com/store/apps/details?id=a.b&hl=en", true},
        UrlCase{"https://example.com:8443/privacy#top", true},
        UrlCase{"https://a-b.example.co.uk/x_y~z%20", true}, UrlCase{"http://example.com", false},
        UrlCase{"HTTPS://example.com", false}, UrlCase{"https:/example.com", false},
        UrlCase{"https://", false}, UrlCase{" https://example.com", false},
        UrlCase{"https://example.com/a b", false}, UrlCase{"https://example.com/\n", false},
        UrlCase{"https://example.com/\"x\"", false}, UrlCase{"https://example.com/`id`", false},
        UrlCase{"https://user:pw@example.com", false}, UrlCase{"https://[::1]/", false},
        UrlCase{"https://.example.com", false}, UrlCase{"https://-example.com", false},
        UrlCase{"https://example..com", false}, UrlCase{"https://example.com:", false},
        UrlCase{"https://example.com:80:81", false}, UrlCase{"https://example.com:8x", false},
        UrlCase{"https://:443", false}, UrlCase{"https://:443/path", false},
        UrlCase{"https:///path", false}, UrlCase{"https://?q=1", false},
        UrlCase{"file:///etc/passwd", false}, UrlCase{"javascript:alert(1)", false},
        UrlCase{"", false}, UrlCase{"https://exa\xc3\xa9mple.com", false}));

struct CountingLauncher final : UrlLauncher {
    std::vector<std::string>* opened;
    explicit CountingLauncher(std::vector<std::string>* o) : opened(o) {}
    UrlOpenResult launch(const std::string& url) override {
        opened->push_back(url);
        return {true, {}};
    }
};

TEST(RuntimeUrl, RefusedAddressNeverReachesTheLauncherAndIsTracedAndLogged) {
    std::vector<std::string> opened;
    std::ostringstream out;
    EngineConfig config;
    config.urlLauncher = std::make_unique<CountingLauncher>(&opened);
    Engine e(std::move(config));
    e.trace().setOutput(&out);
    EXPECT_TRUE(e.openUrl("https://example.com/privacy"));
    EXPECT_FALSE(e.openUrl("https://example.com/a;$(reboot)` x"));
    EXPECT_EQ(opened, (std::vector<std::string>{"https://example.com/privacy"}));
    auto lines = parseLines(out.str());
    ASSERT_EQ(lines.size(), 3u) << out.str();
    EXPECT_EQ(lines[0]["ev"], "url");
    EXPECT_EQ(lines[0]["opened"], true);
    EXPECT_EQ(lines[1]["ev"], "url");
    EXPECT_EQ(lines[1]["opened"], false);
    EXPECT_EQ(lines[1]["reason"], "not a plain https:// address");
    EXPECT_FALSE(lines[0].contains("reason"));
    EXPECT_EQ(lines[2]["ev"], "log");
    EXPECT_EQ(lines[2]["level"], "warning");
}

}  // namespace
}  // namespace aisle
