// The executable's --ads flag reaches the advertising service.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/run.h"
#include "monetization/advertising_service.h"
#include "monetization/register_types.h"
#include "platform/engine.h"

namespace aisle {
namespace {

// One command line, without the program name, and the fill the service must end up with.
struct FlagCase {
    std::vector<std::string> args;
    AdFill fill;
};

class AdsOptionTest : public ::testing::TestWithParam<FlagCase> {
  protected:
    AdsOptionTest() {
        char tmpl[] = "/tmp/aisle-ads-option-XXXXXX";
        // mkdtemp writes the generated name into the buffer it is given, so the template has to be
        // a writable array.
        dir_ = mkdtemp(tmpl);
    }
    ~AdsOptionTest() override { std::filesystem::remove_all(dir_); }
    std::optional<int> parse(std::vector<std::string> args, app::Options& o) {
        args.insert(args.begin(), "aisle-service");
        // The pointers refer to the strings in args, which is a by-value copy that lives until the
        // parser returns.
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        return app::parseOptions(static_cast<int>(argv.size()), argv.data(), o);
    }
    std::filesystem::path dir_;
};

// An empty result from parseOptions means there is no exit status and the run may go on. The types
// are registered before the component is added by its name.
TEST_P(AdsOptionTest, SetsTheServicesFill) {
    app::Options o;
    ASSERT_EQ(parse(GetParam().args, o), std::nullopt);
    o.dataDir = dir_.string();
    std::ostringstream err;
    auto engine = app::makeEngine(o, err);
    ASSERT_NE(engine, nullptr) << err.str();
    monetization::registerTypes(*engine);
    auto& ads = engine->createObject("Ads").addAs<AdvertisingService>("AdvertisingService");
    EXPECT_EQ(ads.fill, GetParam().fill);
}

// The first case has no flag and pins the default.
INSTANTIATE_TEST_SUITE_P(Flags, AdsOptionTest,
                         ::testing::Values(FlagCase{{}, AdFill::Always},
                                           FlagCase{{"--ads", "never"}, AdFill::Never},
                                           FlagCase{{"--ads", "always"}, AdFill::Always}));

TEST_F(AdsOptionTest, AnotherWordIsABadUsage) {
    app::Options o;
    // Both streams are captured so that the expected complaint stays out of the test log.
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    EXPECT_EQ(parse({"--ads", "sometimes"}, o), 2);
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
}

}  // namespace
}  // namespace aisle
