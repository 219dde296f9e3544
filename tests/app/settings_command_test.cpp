/*
 * Runs the settings command against a real SQLite store in a throwaway directory and checks its
 * exit status, both output streams and what is stored afterwards. One table of cases starts from
 * the same two seeded entries; three further tests prepare a store that is refused, unusable or
 * damaged. Results are read back through a newly opened store, so they show what reached the disk
 * and not what the command held in memory. Status 0 means done, 1 that the store could not be
 * used, 2 that the words were refused.
 */
#include "app/settings_command.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/sqlite_settings.h"

namespace aisle {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using Entries = std::vector<std::pair<std::string, std::int32_t>>;

class SettingsCommandTest : public ::testing::Test {
  protected:
    SettingsCommandTest() {
        // mkdtemp creates the directory and replaces the X's in place, so it needs a writable
        // buffer, and dir_ can be set only after the call. A failure throws because fatal
        // GoogleTest assertions cannot be used in a constructor.
        std::string pattern = (fs::temp_directory_path() / "aisle-command-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        dir_ = pattern;
    }
    ~SettingsCommandTest() override {
        // The error_code overload does not throw for file system errors; an exception leaving a
        // destructor would end the whole test program.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    int run(const std::vector<std::string>& words, bool yes = false) {
        return runSettingsCommand(dir_, words, yes, out_, err_);
    }
    // Entries is a vector, so comparing this result checks the order of the keys as well as their
    // values.
    Entries stored() const { return SqliteSettings::open(dir_, {})->list(); }

    fs::path dir_;
    std::ostringstream out_;
    std::ostringstream err_;
};

struct CommandCase {
    const char* name;
    std::vector<std::string> words;
    bool yes;
    int status;
    std::string out;  // exact
    std::string err;  // a part of it; empty: no error output at all
    Entries after;
};

std::ostream& operator<<(std::ostream& os, const CommandCase& c) {
    return os << c.name;
}

class SettingsCommandCases : public SettingsCommandTest,
                             public ::testing::WithParamInterface<CommandCase> {};

// The table depends on these two entries: the listing text and "forgot 2 settings" must change
// with them.
const Entries kSeed{{"Score", 5}, {"lev2", 2}};

TEST_P(SettingsCommandCases, RunsOnASeededStore) {
    {
        // The inner block ends the seeding store's life before the command opens the same
        // directory.
        auto store = SqliteSettings::open(dir_, {});
        for (const auto& [key, value] : kSeed) store->writeInt(key, value);
    }
    const CommandCase& c = GetParam();
    EXPECT_EQ(run(c.words, c.yes), c.status);
    EXPECT_EQ(out_.str(), c.out);
    // Every string contains the empty string, so HasSubstr("") would accept unexpected error
    // output; silence needs an exact comparison.
    if (c.err.empty()) {
        EXPECT_EQ(err_.str(), "");
    } else {
        EXPECT_THAT(err_.str(), HasSubstr(c.err));
    }
    // For a refused command the expected entries are the seed, which proves that nothing was
    // written before the refusal.
    EXPECT_EQ(stored(), c.after);
}

// The number cases sit on the edge of a 32-bit integer: -2147483648 is stored, while -2147483649,
// one lower, is out of range. The case name becomes part of the test's name, so it must be unique
// and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsCommandCases,
    ::testing::Values(
        CommandCase{"List", {"list"}, false, 0, "Score 5\nlev2 2\n", "", kSeed},
        CommandCase{"Get", {"get", "Score"}, false, 0, "5\n", "", kSeed},
        CommandCase{"GetUnwritten", {"get", "lev9"}, false, 0, "0\n", "", kSeed},
        CommandCase{"Set", {"set", "Score", "12"}, false, 0, "", "", {{"Score", 12}, {"lev2", 2}}},
        CommandCase{"SetLowest",
                    {"set", "lev3", "-2147483648"},
                    false,
                    0,
                    "",
                    "",
                    {{"Score", 5}, {"lev2", 2}, {"lev3", -2147483648}}},
        CommandCase{"ResetWithYes", {"reset"}, true, 0, "settings: forgot 2 settings\n", "", {}},
        CommandCase{"ResetWithoutYes", {"reset"}, false, 2, "", "--yes", kSeed},
        CommandCase{
            "TrailingJunk", {"set", "Score", "12x"}, false, 2, "", "not a whole number", kSeed},
        CommandCase{"TooBig", {"set", "Score", "99999999999"}, false, 2, "", "out of range", kSeed},
        CommandCase{
            "OneTooSmall", {"set", "Score", "-2147483649"}, false, 2, "", "out of range", kSeed},
        CommandCase{"PlusSign", {"set", "Score", "+3"}, false, 2, "", "not a whole number", kSeed},
        CommandCase{"EmptyValue", {"set", "Score", ""}, false, 2, "", "not a whole number", kSeed},
        CommandCase{"EmptyKey", {"set", "", "1"}, false, 2, "", "not a key", kSeed},
        CommandCase{"KeyWithSpace", {"set", "a b", "1"}, false, 2, "", "not a key", kSeed},
        CommandCase{"SetWithoutValue", {"set", "Score"}, false, 2, "", "usage:", kSeed},
        CommandCase{"GetTwoKeys", {"get", "a", "b"}, false, 2, "", "usage:", kSeed},
        CommandCase{"ListExtra", {"list", "x"}, false, 2, "", "usage:", kSeed},
        CommandCase{"Nothing", {}, false, 2, "", "usage:", kSeed},
        CommandCase{"UnknownAction", {"frob"}, false, 2, "", "unknown action \"frob\"", kSeed}),
    [](const auto& c) { return std::string(c.param.name); });

TEST_F(SettingsCommandTest, RefusedStoreIsStatusOne) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir_ / "settings.db").c_str(), &db), SQLITE_OK);
    // Opening alone leaves the database file unwritten; setting user_version puts a 7 into its
    // header, which the command must refuse as too new.
    sqlite3_exec(db, "PRAGMA user_version = 7", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    EXPECT_EQ(run({"list"}), 1);
    EXPECT_THAT(err_.str(), HasSubstr((dir_ / "settings.db").string()));
    EXPECT_THAT(err_.str(), HasSubstr("newer version"));
    EXPECT_EQ(out_.str(), "");
}

TEST_F(SettingsCommandTest, UnusableDataDirectoryIsStatusOne) {
    std::ofstream(dir_ / "file") << "x";
    // Called directly because run() passes dir_, and here a plain file stands in the directory's
    // place.
    EXPECT_EQ(runSettingsCommand(dir_ / "file", {"get", "Score"}, false, out_, err_), 1);
    EXPECT_THAT(err_.str(), HasSubstr("not a directory"));
}

TEST_F(SettingsCommandTest, DamagedStoreIsReportedAndTheCommandGoesOn) {
    std::ofstream(dir_ / "settings.db") << "garbage";
    // The status is 0 although err_ is not empty: a damaged store is a notice, not a failure, and
    // the new value goes into a fresh store.
    EXPECT_EQ(run({"set", "Score", "3"}), 0);
    EXPECT_THAT(err_.str(), HasSubstr("kept it as"));
    EXPECT_EQ(stored(), (Entries{{"Score", 3}}));
}

}  // namespace
}  // namespace aisle
