/*
 * Drives the settings store through real files in a test directory: plain reads and writes, a
 * killed writer, damaged or missing files, newer formats, and the choice of the data directory. A
 * statement such as `open()->writeInt(...)` opens, writes and closes in one go, and the backup is
 * taken at the open, so it lacks what that statement writes. Tests that need a value in the backup
 * therefore open once more, then spoil the files while no store is open. The fixture gathers the
 * notices of each open in one list, so later counts include earlier opens. The data directory
 * cases touch no files.
 */
#include "platform/sqlite_settings.h"

#include "store_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace aisle {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using namespace aisle::storetest;

TEST_F(SqliteSettingsTest, UnwrittenKeysReadZeroAndWritesSurviveReopen) {
    {
        auto store = open();
        EXPECT_EQ(store->readInt("Score"), 0);
        store->writeInt("Score", 3);
        store->writeInt("Score", 7);  // replaces
        store->writeInt("lev2", 2);
        store->writeInt("min", std::numeric_limits<std::int32_t>::min());
        store->writeInt("max", std::numeric_limits<std::int32_t>::max());
        EXPECT_EQ(store->readInt("Score"), 7);
    }
    auto store = open();
    EXPECT_EQ(store->readInt("Score"), 7);
    EXPECT_EQ(store->readInt("never"), 0);
    using Entries = std::vector<std::pair<std::string, std::int32_t>>;
    // The list comes in byte order of the keys, capitals before small letters, so Score is ahead
    // of lev2. Reading "never" must not have created a row for it.
    EXPECT_EQ(store->list(), (Entries{{"Score", 7},
                                      {"lev2", 2},
                                      {"max", std::numeric_limits<std::int32_t>::max()},
                                      {"min", std::numeric_limits<std::int32_t>::min()}}));
    EXPECT_TRUE(notices_.empty());

    store->clear();
    EXPECT_TRUE(store->list().empty());
    store.reset();
    // Clearing has to last: the reopened store must neither bring back the 7 nor take it from the
    // backup.
    EXPECT_EQ(open()->readInt("Score"), 0);
}

TEST_F(SqliteSettingsTest, CreatesTheDataDirectoryForThePlayerOnly) {
    // Set before the first open, so that open has to create two missing levels.
    dir_ = root_ / "a" / "b";
    open()->writeInt("Score", 1);
    struct stat st {};
    ASSERT_EQ(::stat(dir_.c_str(), &st), 0);
    // The mask removes the file type bits, leaving the permissions alone.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // A single open is enough for a backup to exist, even on a store that was just created.
    EXPECT_TRUE(fs::exists(backup()));
}

TEST_F(SqliteSettingsTest, RejectsBadKeysWithoutWriting) {
    auto store = open();
    EXPECT_THROW(store->writeInt("", 1), std::invalid_argument);
    // The length is given because a view made from the bare literal would end at the zero byte and
    // be the valid key "a".
    EXPECT_THROW(store->writeInt(std::string_view("a\0b", 3), 1), std::invalid_argument);
    EXPECT_TRUE(store->list().empty());
}

// The child writes as fast as it can and reports each write once writeInt has returned; it is
// killed mid-stream. Every reported write must be there afterwards.
TEST_F(SqliteSettingsTest, KilledWriterLosesNoAcknowledgedWrite) {
    // As a temporary it is closed again before the fork, so no SQLite connection is shared with
    // the child.
    open();  // create the directory and the file before forking
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipeFds[0]);
        try {
            auto store = SqliteSettings::open(dir_, {});
            for (std::int32_t i = 0; i < 1000000; ++i) {
                // The keys repeat after 500 writes, so the 700 reports the parent waits for cover
                // new rows and replaced ones.
                store->writeInt("key" + std::to_string(i % 500), i);
                // The report follows the return of writeInt, so a number in the pipe stands for a
                // finished write. Pipe writes this small are never split, so the parent reads
                // whole numbers.
                if (::write(pipeFds[1], &i, sizeof i) != sizeof i) ::_exit(3);
            }
        } catch (...) {
            ::_exit(2);
        }
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    std::vector<std::int32_t> acked;
    std::int32_t i = 0;
    // Goes on after the kill until the pipe is empty, since reports still in it are acknowledged
    // writes too. It ends when the child's death closes the last writing end.
    while (::read(pipeFds[0], &i, sizeof i) == sizeof i) {
        acked.push_back(i);
        // Equality, not at least, so the signal is sent once.
        if (acked.size() == 700) ::kill(child, SIGKILL);
    }
    ::close(pipeFds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child that failed or ran to its end would not have been interrupted, and the test would
    // prove nothing.
    ASSERT_TRUE(WIFSIGNALED(status)) << "child exited with " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
    ASSERT_GE(acked.size(), 700u);

    std::map<std::string, std::int32_t> expected;
    // Reports arrive in writing order, so the later value wins: 0 and 500 both belong to key0, and
    // 500 is expected.
    for (const std::int32_t v : acked) expected["key" + std::to_string(v % 500)] = v;
    // The write after the last report may have landed too, unreported.
    const std::int32_t inFlight = acked.back() + 1;
    // With 749 as the last report, 750 may have been stored as well, so key250 may hold either 250
    // or 750. All other keys must match exactly.
    auto store = open();
    for (const auto& [key, value] : expected) {
        const std::int32_t stored = store->readInt(key);
        if (stored != inFlight) {
            EXPECT_EQ(stored, value) << key;
        }
    }
    // A killed writer is not damage: the log is taken up without a word.
    EXPECT_TRUE(notices_.empty());
}

// The state of the backup when the damaged file is opened, which decides between restoring and
// starting fresh.
enum class Backup { Good, Missing, Damaged };

struct DamageCase {
    const char* name;
    std::function<void(const fs::path& file)> damage;
    Backup backup;
};

std::ostream& operator<<(std::ostream& os, const DamageCase& c) {
    return os << c.name;
}

void garbage(const fs::path& file) {
    writeBytes(file, "this is not a database at all\n");
}

// Keeps the header (the version still reads) but wrecks the table's page.
void wreckPage(const fs::path& file) {
    std::string bytes = readBytes(file);
    // Two pages of 4096 bytes are needed, as the loop overwrites the second one whole and leaves
    // the first as it was.
    ASSERT_GE(bytes.size(), 8192u);
    for (std::size_t i = 4096; i < 8192; ++i) bytes[i] = static_cast<char>(0xA5);
    writeBytes(file, bytes);
}

// The directory is not empty, so it cannot be removed with a plain delete, and the test can check
// that its content was moved along.
void directoryInstead(const fs::path& file) {
    fs::remove(file);
    fs::create_directory(file);
    writeBytes(file / "inside", "x");
}

class DamagedStoreTest : public SqliteSettingsTest,
                         public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedStoreTest, IsKeptAsideAndTheStoreGoesOnFromTheBackup) {
    const DamageCase& c = GetParam();
    open()->writeInt("Score", 42);
    open()->writeInt("Score", 99);  // the backup (taken at this open) still has 42
    c.damage(file());
    // Must be read before the open, which moves the file away. A directory has no bytes to
    // compare, so it is recognised later by the file inside it.
    const auto damagedBytes = fs::is_regular_file(file()) ? readBytes(file()) : "";
    if (c.backup == Backup::Missing) fs::remove(backup());
    if (c.backup == Backup::Damaged) garbage(backup());
    const std::string damagedBackup = c.backup == Backup::Damaged ? readBytes(backup()) : "";

    auto store = open();

    ASSERT_EQ(notices_.size(), 1u);
    const std::string& notice = notices_[0];
    const auto aside = kept("settings.db.damaged-");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_THAT(notice, HasSubstr(aside[0].string()));
    if (fs::is_regular_file(aside[0])) {
        // The copy set aside must be byte for byte what was found, since it may be all that is
        // left of the player's data.
        EXPECT_EQ(readBytes(aside[0]), damagedBytes);
    } else {
        EXPECT_TRUE(fs::exists(aside[0] / "inside"));
    }
    if (c.backup == Backup::Good) {
        EXPECT_EQ(store->readInt("Score"), 42);
        EXPECT_THAT(notice,
                    HasSubstr("restored the settings from the backup " + backup().string()));
    } else {
        EXPECT_EQ(store->readInt("Score"), 0);
        EXPECT_THAT(notice, HasSubstr("start fresh"));
    }
    // A damaged backup is kept as well, under its own name, and the same single notice has to
    // mention both copies.
    if (c.backup == Backup::Damaged) {
        const auto backupAside = kept("settings.db.bak.damaged-");
        ASSERT_EQ(backupAside.size(), 1u);
        EXPECT_EQ(readBytes(backupAside[0]), damagedBackup);
        EXPECT_THAT(notice, HasSubstr(backupAside[0].string()));
    }
    // The store is sound again and keeps working.
    store->writeInt("lev2", 2);
    store.reset();
    EXPECT_EQ(open()->readInt("lev2"), 2);
    // Still one notice: the reopen after the recovery found nothing to report.
    EXPECT_EQ(notices_.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedStoreTest,
    ::testing::Values(DamageCase{"Garbage", garbage, Backup::Good},
                      DamageCase{"GarbageNoBackup", garbage, Backup::Missing},
                      DamageCase{"GarbageBackupDamagedToo", garbage, Backup::Damaged},
                      DamageCase{"FailsIntegrityCheck", wreckPage, Backup::Good},
                      DamageCase{"DirectoryInItsPlace", directoryInstead, Backup::Good}),
    [](const auto& c) { return std::string(c.param.name); });

// Two recoveries in quick succession must not choose the same name, or the second would overwrite
// the first copy. The set compares contents, so the order in which they are found does not matter.
TEST_F(SqliteSettingsTest, DamageTwiceKeepsBothCopies) {
    open()->writeInt("Score", 1);
    writeBytes(file(), "first");
    open();
    writeBytes(file(), "second");
    open();
    std::set<std::string> contents;
    for (const auto& p : kept("settings.db.damaged-")) contents.insert(readBytes(p));
    EXPECT_EQ(contents, (std::set<std::string>{"first", "second"}));
    EXPECT_EQ(notices_.size(), 2u);
}

TEST_F(SqliteSettingsTest, MissingFileComesBackFromTheBackup) {
    open()->writeInt("Score", 5);
    // The first open took its backup before 5 was written, so this second one is needed to bring
    // the value into it.
    open();
    fs::remove(file());
    EXPECT_EQ(open()->readInt("Score"), 5);
    ASSERT_EQ(notices_.size(), 1u);
    EXPECT_THAT(notices_[0], HasSubstr("was missing"));
}

// The log of a deleted file may hold the last writes; SQLite itself would just delete it.
TEST_F(SqliteSettingsTest, LeftOverLogOfAMissingFileIsKeptAside) {
    open()->writeInt("Score", 5);
    open();  // backup holds 5
    std::string log;
    {
        auto store = open();
        store->writeInt("Score", 77);
        // Read while the store is open, because closing it normally empties the log into the file
        // and removes it. This log holds the 77 that the backup lacks.
        log = readBytes(fs::path(file()) += "-wal");
    }
    ASSERT_FALSE(log.empty());
    fs::remove(file());
    writeBytes(fs::path(file()) += "-wal", log);

    auto store = open();
    // The value is the backup's 5, not 77: the log is kept for the player but not applied to the
    // restored file.
    EXPECT_EQ(store->readInt("Score"), 5);
    ASSERT_EQ(notices_.size(), 1u);
    EXPECT_THAT(notices_[0], HasSubstr("restored the settings from the backup"));
    std::vector<std::string> aside;
    for (const auto& [name, bytes] : snapshot(dir_)) {
        if (name.rfind("settings.db.orphaned-", 0) == 0) {
            aside.push_back(name);
            EXPECT_EQ(bytes, log);
        }
    }
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_THAT(aside[0], ::testing::EndsWith("-wal"));
    // The notice gives the name without its last four characters, "-wal", so that part is cut off
    // before the comparison.
    EXPECT_THAT(notices_[0], HasSubstr(aside[0].substr(0, aside[0].size() - 4)));
}

struct NewerCase {
    const char* name;
    bool damagedMain;  // newer file is the backup, met while recovering
};

class NewerVersionTest : public SqliteSettingsTest,
                         public ::testing::WithParamInterface<NewerCase> {};

TEST_P(NewerVersionTest, IsRefusedAndLeftByteIdentical) {
    fs::create_directories(dir_);
    // In the second case the newer file is the backup, and garbage in the main file forces the
    // open to turn to it.
    const fs::path newer = GetParam().damagedMain ? backup() : file();
    const int version = SqliteSettings::kSchemaVersion + 1;
    writeRawStore(newer, version, 1234);
    if (GetParam().damagedMain) garbage(file());
    const std::string before = readBytes(newer);

    try {
        open();
        // Reached only if the open did not throw. It marks the test as failed and leaves it.
        FAIL() << "a newer file was opened";
    } catch (const SettingsError& e) {
        EXPECT_THAT(e.what(), HasSubstr(newer.string()));
        EXPECT_THAT(e.what(), HasSubstr("format " + std::to_string(version)));
        // The message must give both numbers: the format found and the one this program supports,
        // which is one lower.
        EXPECT_THAT(e.what(), HasSubstr("format " + std::to_string(version - 1)));
    }
    EXPECT_EQ(readBytes(newer), before);
    if (!GetParam().damagedMain) {
        // The lock file is the one thing a refused open may leave behind: no log, no backup and no
        // copy set aside.
        EXPECT_EQ(snapshot(dir_), (std::map<std::string, std::string>{{"settings.db", before},
                                                                      {"settings.db.lock", ""}}));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, NewerVersionTest,
                         ::testing::Values(NewerCase{"File", false},
                                           NewerCase{"BackupOfADamagedFile", true}),
                         [](const auto& c) { return std::string(c.param.name); });

struct DirCase {
    const char* name;
    // No value means that no override was given. An empty path is an override that was given, and
    // it is an error.
    std::optional<fs::path> override;
    std::map<std::string, std::string> env;
    std::optional<fs::path> expected;  // nullopt: an error
};

class DataDirectoryTest : public ::testing::TestWithParam<DirCase> {};

TEST_P(DataDirectoryTest, PicksOverrideThenXdgThenHome) {
    const DirCase& c = GetParam();
    // Stands in for the process environment, so the cases neither depend on it nor change it. A
    // variable that is not set gives nullopt, which differs from one set to an empty string.
    const EnvLookup env = [&](const char* name) -> std::optional<std::string> {
        auto it = c.env.find(name);
        if (it == c.env.end()) return std::nullopt;
        return it->second;
    };
    if (c.expected) {
        EXPECT_EQ(dataDirectory(c.override, env), *c.expected);
    } else {
        EXPECT_THROW(dataDirectory(c.override, env), SettingsError);
    }
}

// A relative or empty XDG_DATA_HOME falls through to HOME, while an empty override does not: it
// fails even though HOME would give a usable directory.
INSTANTIATE_TEST_SUITE_P(
    Cases, DataDirectoryTest,
    ::testing::Values(
        DirCase{"Override", fs::path("/tmp/x"), {{"XDG_DATA_HOME", "/xdg"}}, fs::path("/tmp/x")},
        DirCase{"Xdg", {}, {{"XDG_DATA_HOME", "/xdg"}, {"HOME", "/h"}}, "/xdg/aisle-service"},
        DirCase{"Home", {}, {{"HOME", "/h"}}, "/h/.local/share/aisle-service"},
        DirCase{"RelativeXdgIgnored",
                {},
                {{"XDG_DATA_HOME", "rel"}, {"HOME", "/h"}},
                "/h/.local/share/aisle-service"},
        DirCase{"EmptyXdgIgnored",
                {},
                {{"XDG_DATA_HOME", ""}, {"HOME", "/h"}},
                "/h/.local/share/aisle-service"},
        DirCase{"Neither", {}, {}, std::nullopt},
        DirCase{"EmptyOverride", fs::path(), {{"HOME", "/h"}}, std::nullopt}),
    [](const auto& c) { return std::string(c.param.name); });

}  // namespace
}  // namespace aisle
