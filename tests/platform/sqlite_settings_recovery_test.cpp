// The store's recovery: files that are empty, damaged in ways SQLite does not see, logs from
// another store, older formats, starts in parallel and files the player may not touch.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/sqlite_settings.h"
#include "store_fixture.h"

namespace aisle {
namespace {

using namespace storetest;
using ::testing::HasSubstr;
using ::testing::Not;
using Entries = std::vector<std::pair<std::string, std::int32_t>>;

// Puts a newline after every notice, the last one too, and gives an empty string for no notices.
// PermissionTest also uses it to carry the notices out of a child process as one string.
std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& line : lines) out += line + "\n";
    return out;
}

// Adds a known starting point to the shared fixture: file and backup disagree on Score, so one
// read after recovery tells which of them the value came from.
class StoreRecoveryTest : public SqliteSettingsTest {
  protected:
    // The backup (taken at the second open) holds Score 42 and lev2 2; the file Score 99.
    void makeStoreWithBackup() {
        {
            // The block closes this store before the next open, which copies 42 and lev2 into the
            // backup. The 99 is written after that copy, through a temporary that closes at the
            // end of its statement, so it reaches the file alone.
            auto store = open();
            store->writeInt("Score", 42);
            store->writeInt("lev2", 2);
        }
        open()->writeInt("Score", 99);
        // Tests count notices exactly, so whatever the setup produced must not be left in the
        // list.
        notices_.clear();
    }
    // A second store in the same test, with its own id.
    fs::path otherDir() const { return root_ / "other"; }
};

// The damage functions are lambdas without captures, built outside any fixture, so the paths of
// the running test have to be handed to them.
struct Paths {
    fs::path file, backup, otherDir;
};

struct RecoveryCase {
    const char* name;
    std::function<void(const Paths&)> damage;
    // 42 means the backup was used and 0 a fresh start; 99 would mean the damaged file was
    // believed. The test also uses 42 to decide whether the backup's rows can be compared.
    std::int32_t score;  // after the open
    std::vector<std::string> says;
    std::vector<std::string> neverSays;
};

// GoogleTest prints the parameter of a failing case through this; without it the output would be a
// dump of the object's bytes.
std::ostream& operator<<(std::ostream& os, const RecoveryCase& c) {
    return os << c.name;
}

class RecoveryCaseTest : public StoreRecoveryTest,
                         public ::testing::WithParamInterface<RecoveryCase> {};

// Changes the byte right behind every occurrence of the marker, as the same key text may stand in
// the file more than once. The length stays the same and the database structure is left alone, so
// the change is one for the row's checksum to find.
void bumpByteAfter(const fs::path& file, const std::string& marker) {
    std::string bytes = readBytes(file);
    std::size_t at = bytes.find(marker);
    // A fatal assertion leaves only this helper, not the test that called it. It stops the loop
    // from working on a marker that was not found.
    ASSERT_NE(at, std::string::npos);
    for (; at != std::string::npos; at = bytes.find(marker, at + 1)) {
        bytes[at + marker.size()] = static_cast<char>(bytes[at + marker.size()] + 1);
    }
    writeBytes(file, bytes);
}

// The damage is done while no store is open, so the next open is the first to meet it. The second
// half writes, closes and opens again, to show that the recovered store is a normal one and not
// repaired anew at each start.
TEST_P(RecoveryCaseTest, GoesOnFromTheBackupAndSaysWhy) {
    const RecoveryCase& c = GetParam();
    makeStoreWithBackup();
    c.damage(Paths{file(), backup(), otherDir()});

    auto store = open();

    EXPECT_EQ(store->readInt("Score"), c.score);
    // Setting the file aside and restoring the backup must be told in one notice, not one per
    // step. The assertion is fatal because the lines below index the first element.
    ASSERT_EQ(notices_.size(), 1u) << joined(notices_);
    for (const auto& part : c.says) EXPECT_THAT(notices_[0], HasSubstr(part));
    for (const auto& part : c.neverSays) EXPECT_THAT(notices_[0], Not(HasSubstr(part)));
    // Whatever the file was, it was kept, not overwritten.
    if (c.score == 42) {
        // Restoring must copy the backup, not use it up: after the recovery it still holds the
        // same rows. The case with score 0 is left out, since its backup has no rows.
        EXPECT_EQ(readRaw(backup()).rows, (Entries{{"Score", 42}, {"lev2", 2}}));
    }
    store->writeInt("lev3", 3);
    store.reset();
    EXPECT_EQ(open()->readInt("lev3"), 3);
    // The list was not cleared after the recovery, so a count of still one proves that the second
    // open had nothing to say.
    EXPECT_EQ(notices_.size(), 1u) << joined(notices_);
}

const std::vector<std::string> kRestored = {"restored the settings from the backup"};

INSTANTIATE_TEST_SUITE_P(
    Cases, RecoveryCaseTest,
    ::testing::Values(
        RecoveryCase{"EmptyFile",
                     [](const Paths& p) { fs::resize_file(p.file, 0); },
                     42,
                     {"was empty", "settings.db.empty-", kRestored[0]},
                     {"start fresh"}},
        RecoveryCase{"OneByteFile",
                     [](const Paths& p) { writeBytes(p.file, "x"); },
                     42,
                     {"was empty", kRestored[0]},
                     {"start fresh"}},
        RecoveryCase{"DatabaseWithoutTables",
                     [](const Paths& p) {
                         // With the old file gone, the statements build a new database. Creating
                         // and dropping a table leaves a valid file with a header but no tables,
                         // so a test for length zero alone would not recognise it as empty.
                         fs::remove(p.file);
                         rawExec(p.file, "CREATE TABLE t (a); DROP TABLE t;");
                     },
                     42,
                     {"was empty", kRestored[0]},
                     {"start fresh"}},
        RecoveryCase{"SchemaFormatNumberChanged",
                     [](const Paths& p) {
                         // The schema format number: four bytes from offset 44, at most 4.
                         std::string bytes = readBytes(p.file);
                         // The field is stored with its highest byte first, so byte 47 is the
                         // lowest of the four. A format of 4 becomes 9, which SQLite refuses when
                         // it reads the schema.
                         bytes[47] = 9;
                         writeBytes(p.file, bytes);
                     },
                     42,
                     {"was damaged", "unsupported file format", kRestored[0]},
                     {}},
        RecoveryCase{"ChangedValue",
                     [](const Paths& p) { bumpByteAfter(p.file, "Score"); },
                     42,
                     {"was damaged", "checksum of \"Score\"", kRestored[0]},
                     {}},
        RecoveryCase{"TruncatedByOneByte",
                     [](const Paths& p) { fs::resize_file(p.file, fs::file_size(p.file) - 1); },
                     42,
                     {"was damaged", kRestored[0]},
                     {}},
        RecoveryCase{"RowCopiedFromAnotherStore",
                     [](const Paths& p) {
                         // The temporary store is closed at the end of the statement, before its
                         // file is attached. Key, value and checksum then match each other, so a
                         // checksum made from key and value alone would accept the row; the
                         // expected notice requires it to depend on the store as well.
                         SqliteSettings::open(p.otherDir, {})->writeInt("Score", 7);
                         // The other store's own row, checksum and all, pasted into ours.
                         rawExec(p.file,
                                 "ATTACH '" + (p.otherDir / "settings.db").string() +
                                     "' AS other; UPDATE settings SET (value, sum) = (SELECT "
                                     "value, sum FROM other.settings WHERE key = 'Score') WHERE "
                                     "key = 'Score';");
                     },
                     42,
                     {"was damaged", "checksum of \"Score\"", kRestored[0]},
                     {}},
        RecoveryCase{"DamagedWithABackupThatHoldsNothing",
                     [](const Paths& p) {
                         // Opening without writing leaves a sound store with no rows. Copied over
                         // the backup, it can be read but gives nothing to restore, so the outcome
                         // is a fresh start and the notice must not claim a restore.
                         SqliteSettings::open(p.otherDir, {});
                         fs::copy_file(p.otherDir / "settings.db", p.backup,
                                       fs::copy_options::overwrite_existing);
                         writeBytes(p.file, "not a database");
                     },
                     0,
                     {"was damaged", "holds no settings", "start fresh"},
                     {"restored"}}),
    [](const auto& c) { return std::string(c.param.name); });

// SQLite keeps no page checksums; the rows' own must turn every flipped bit that reaches a value
// into a notice. One bit of every byte of the rows, and bits elsewhere in the file; fixed
// positions, so a failure repeats.
TEST_F(StoreRecoveryTest, NoFlippedBitChangesAValueSilently) {
    makeStoreWithBackup();
    // This open copies Score 99 and lev2 into the backup before lev3 is written. The backup
    // therefore lacks lev3, and a silent return to it would also differ from the expected rows.
    open()->writeInt("lev3", 3);
    const Entries expected = {{"Score", 99}, {"lev2", 2}, {"lev3", 3}};
    // The pristine copy is taken while no store is open and lies outside the data directory, so
    // the loop can delete that directory and start each round from the same files.
    const fs::path base = root_ / "base";
    fs::copy(dir_, base, fs::copy_options::recursive);
    const std::string bytes = readBytes(base / "settings.db");
    // The rows sit at the end of their page, from the offset its header gives at byte 5.
    constexpr std::size_t kPage = 4096;
    // Integer division rounds down to the start of the page: a hit at 8100 gives 8100 / 4096 = 1,
    // so page is 4096.
    const std::size_t page = bytes.find("Score") / kPage * kPage;
    const auto u8 = [&](std::size_t at) { return static_cast<unsigned char>(bytes[at]); };
    // The offset is two bytes, high byte first, and the shift binds tighter than the or: 0x0F and
    // 0xC8 give 15 * 256 + 200 = 4040. This reading fits every page but the first, whose page
    // header comes after the 100-byte file header.
    const std::size_t rows = page + (u8(page + 5) << 8 | u8(page + 6));
    ASSERT_LT(rows, page + kPage);

    // The same generator chooses the extra positions and later the bits, so adding or removing a
    // call to it changes the choices that follow.
    std::mt19937 pick(7);
    std::vector<std::size_t> positions;
    for (std::size_t at = rows; at < page + kPage; ++at) positions.push_back(at);
    // These may fall anywhere, the file header included, and may repeat a position from the rows;
    // a repeat only tries another bit or the same one again.
    for (int i = 0; i < 40; ++i) positions.push_back(pick() % bytes.size());
    int noticed = 0;
    for (const std::size_t at : positions) {
        const int bit = static_cast<int>(pick() % 8);
        // The whole directory goes, not just the file, because a recovery in the previous round
        // may have changed the backup and left files set aside.
        fs::remove_all(dir_);
        fs::copy(base, dir_, fs::copy_options::recursive);
        std::string flipped = bytes;
        // Exclusive or turns over exactly one bit: with bit 3, the byte 0x63 becomes 0x6B.
        flipped[at] = static_cast<char>(flipped[at] ^ (1 << bit));
        writeBytes(file(), flipped);
        notices_.clear();
        const Entries got = open()->list();
        // Only a silent open has to give the exact rows. After a notice the values may rightly be
        // older, since the backup lacks lev3. A flip in unused space may pass unnoticed as long as
        // the rows are the same.
        if (notices_.empty()) {
            EXPECT_EQ(got, expected) << "byte " << at << " bit " << bit << " changed it silently";
        } else {
            ++noticed;
        }
    }
    // Without this the test would also pass if no flip ever reached data that the store checks.
    EXPECT_GT(noticed, 0);
}

// A start that finds the backup holding just what the store does leaves the file alone (no
// copy, no syncs); the first start after a change takes a new one.
TEST_F(StoreRecoveryTest, TheBackupIsCopiedAgainOnlyWhenTheStoreChanged) {
    makeStoreWithBackup();
    open();  // the backup now holds Score 99
    // The inode shows whether the backup file was replaced. Its rows could not show that, because
    // a fresh copy of an unchanged store holds the same ones.
    struct stat before {};
    ASSERT_EQ(::stat(backup().c_str(), &before), 0);
    open();
    struct stat same {};
    ASSERT_EQ(::stat(backup().c_str(), &same), 0);
    EXPECT_EQ(same.st_ino, before.st_ino) << "an unchanged store copied its backup again";
    EXPECT_EQ(readRaw(backup()).rows, (Entries{{"Score", 99}, {"lev2", 2}}));

    // The open in this statement still finds store and backup equal; the write follows it, so the
    // copy is due at the next open. Comparing keys or counting rows would miss the change from 2
    // to 3.
    open()->writeInt("lev2", 3);  // same keys, another value
    open();
    struct stat after {};
    ASSERT_EQ(::stat(backup().c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino);
    EXPECT_EQ(readRaw(backup()).rows, (Entries{{"Score", 99}, {"lev2", 3}}));
    // Replacing a backup whose keys are all still in the store is routine and stays silent, even
    // though the old value of lev2 is gone with it.
    EXPECT_TRUE(notices_.empty()) << joined(notices_);
}

// The counterpart of the EmptyFile case: with no backup there is no sign that anything was lost,
// so the same empty file must not cause a notice.
TEST_F(StoreRecoveryTest, AnEmptyFileWithoutABackupIsAFirstStart) {
    fs::create_directories(dir_);
    writeBytes(file(), "");
    auto store = open();
    EXPECT_TRUE(store->list().empty());
    store->writeInt("Score", 1);
    store.reset();
    EXPECT_EQ(open()->readInt("Score"), 1);
    EXPECT_TRUE(notices_.empty()) << joined(notices_);
}

struct ShrinkCase {
    const char* name;
    // Gets both the path and the open store, so a case can remove rows from outside or through the
    // store itself.
    std::function<void(const fs::path& file, SqliteSettings&)> shrink;
};

std::ostream& operator<<(std::ostream& os, const ShrinkCase& c) {
    return os << c.name;
}

class ShrunkStoreTest : public StoreRecoveryTest, public ::testing::WithParamInterface<ShrinkCase> {
  public:
    using StoreRecoveryTest::file;
};

// A backup is the one copy of what the store lost; replacing it silently would lose it twice.
TEST_P(ShrunkStoreTest, KeepsTheBackupThatHeldMoreAsideAndSaysSo) {
    makeStoreWithBackup();
    open();  // the backup now holds Score 99 and lev2 2
    {
        // The store stays open while the rows go and is closed at the end of the block, so the
        // loss is first met by the open below.
        auto store = open();
        GetParam().shrink(file(), *store);
    }
    notices_.clear();
    // This open finds a key in the backup that the store lacks. It must move the old backup aside
    // before a new one takes its place.
    open();
    ASSERT_EQ(notices_.size(), 1u) << joined(notices_);
    EXPECT_THAT(notices_[0], HasSubstr("the store no longer has"));
    EXPECT_THAT(notices_[0], HasSubstr("lev2"));
    const auto aside = kept("settings.db.bak.replaced-");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_THAT(notices_[0], HasSubstr(aside[0].string()));
    // The copy set aside has to be the complete old backup, not just the missing rows, so
    // everything can be taken back from it.
    EXPECT_EQ(readRaw(aside[0]).rows, (Entries{{"Score", 99}, {"lev2", 2}}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShrunkStoreTest,
    ::testing::Values(ShrinkCase{"RowDeletedBehindItsBack",
                                 [](const fs::path& file, SqliteSettings&) {
                                     // The row is removed whole, so no checksum of its own is left
                                     // to fail; the comparison with the backup brings the loss to
                                     // light.
                                     rawExec(file, "DELETE FROM settings WHERE key = 'lev2'");
                                 }},
                      ShrinkCase{"ClearedByThePlayer",
                                 [](const fs::path&, SqliteSettings& s) { s.clear(); }}),
    [](const auto& c) { return std::string(c.param.name); });

// Another store's log, as a copy of its files would bring it.
struct ForeignLogCase {
    const char* name;
    bool otherFromFirstFormat;  // its log then holds its upgrade: its id and all its pages
};

std::ostream& operator<<(std::ostream& os, const ForeignLogCase& c) {
    return os << c.name;
}

class ForeignLogTest : public StoreRecoveryTest,
                       public ::testing::WithParamInterface<ForeignLogCase> {};

TEST_P(ForeignLogTest, IsKeptAsideAndNeverReplayed) {
    makeStoreWithBackup();
    const fs::path otherFile = otherDir() / "settings.db";
    if (GetParam().otherFromFirstFormat) {
        fs::create_directories(otherDir());
        // Opening this file below upgrades it, and the pages written by that upgrade go into the
        // log that is read further down.
        writeFirstFormatStore(otherFile, {{"Score", 1}, {"other", 5}});
    }
    std::string log;
    {
        auto other = SqliteSettings::open(otherDir(), {});
        other->writeInt("Score", 555);
        other->writeInt("other", 6);
        // The log must be read while the other store is open, because SQLite normally writes it
        // back into the database and deletes it when the last connection closes.
        log = readBytes(fs::path(otherFile) += "-wal");
    }
    ASSERT_FALSE(log.empty());
    // SQLite checks a log by the salts and checksums inside the log, not by whose database it lies
    // beside, so on its own it could replay these pages into our file. The path is copied first
    // because += appends to the path it is called on.
    writeBytes(fs::path(file()) += "-wal", log);

    auto store = open();
    // A replay would show as 555 for Score or as the key "other". The store's own 99 also shows
    // that setting the log aside did not send it back to the backup's 42.
    EXPECT_EQ(store->list(), (Entries{{"Score", 99}, {"lev2", 2}}));
    ASSERT_EQ(notices_.size(), 1u) << joined(notices_);
    EXPECT_THAT(notices_[0], HasSubstr("settings.db-wal does not belong to this store"));
    std::vector<std::string> aside;
    for (const auto& [name, bytes] : snapshot(dir_)) {
        // The length check comes before the substr, whose start would wrap around for a name
        // shorter than four characters.
        if (name.rfind("settings.db.foreign-", 0) == 0 && name.size() > 4 &&
            name.substr(name.size() - 4) == "-wal") {
            aside.push_back(name);
            EXPECT_EQ(bytes, log);
        }
    }
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_THAT(notices_[0], HasSubstr(aside[0]));
    // The backup held 42 before this open, so 99 here means it was refreshed from the store's own
    // rows, without any from the foreign log.
    EXPECT_EQ(readRaw(backup()).rows, (Entries{{"Score", 99}, {"lev2", 2}}));
}

INSTANTIATE_TEST_SUITE_P(Cases, ForeignLogTest,
                         ::testing::Values(ForeignLogCase{"RowsOnly", false},
                                           ForeignLogCase{"WithItsOwnStoreId", true}),
                         [](const auto& c) { return std::string(c.param.name); });

// Players already have stores of the first format, some with writes still in the log.
class FirstFormatTest : public StoreRecoveryTest, public ::testing::WithParamInterface<bool> {};

TEST_P(FirstFormatTest, IsUpgradedInPlaceWithEveryValue) {
    const bool inLog = GetParam();
    fs::create_directories(dir_);
    writeFirstFormatStore(file(), {{"Score", 5}, {"lev2", 2}});
    // The backup starts in the first format too, so the upgrade has to cope with an old file and
    // an old backup at the same time.
    fs::copy_file(file(), backup());
    // The journal mode is stored in the database file, so the copy inherits it. Switching to
    // DELETE makes the backup a single file that needs no log beside it.
    rawExec(backup(), "PRAGMA journal_mode=DELETE");
    if (inLog) {
        // A game killed before its checkpoint: these rows are only in the log.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file().c_str(), &db), SQLITE_OK);
        // Closing the last connection would normally move the rows into the file and delete the
        // log. With this switched off, lev3 stays in the log, as after a kill.
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        ASSERT_EQ(
            sqlite3_exec(db, "INSERT INTO settings VALUES ('lev3', 3)", nullptr, nullptr, nullptr),
            SQLITE_OK);
        sqlite3_close(db);
        // Makes sure the case really is the one meant: without a log here it would silently repeat
        // the checkpointed case.
        ASSERT_TRUE(fs::exists(fs::path(file()) += "-wal"));
    }
    const Entries expected = inLog ? Entries{{"Score", 5}, {"lev2", 2}, {"lev3", 3}}
                                   : Entries{{"Score", 5}, {"lev2", 2}};

    auto store = open();
    EXPECT_EQ(store->list(), expected);
    EXPECT_TRUE(notices_.empty()) << joined(notices_);
    store->writeInt("Score", 6);
    store.reset();
    EXPECT_EQ(readRaw(file()).version, SqliteSettings::kSchemaVersion);
    EXPECT_EQ(readRaw(backup()).version, SqliteSettings::kSchemaVersion);
    // The backup is taken at the open, after the upgrade and before Score 6 is written, so it
    // holds 5. With writes in the log it must also have lev3, which was in neither the file nor
    // the old backup.
    EXPECT_EQ(readRaw(backup()).rows, expected);
    EXPECT_EQ(open()->readInt("Score"), 6);
    EXPECT_TRUE(notices_.empty()) << joined(notices_);
}

INSTANTIATE_TEST_SUITE_P(Cases, FirstFormatTest, ::testing::Values(false, true), [](const auto& c) {
    return std::string(c.param ? "WritesStillInTheLog" : "Checkpointed");
});

// The game and several `settings set` runs on one directory, over and over: none may fail, none
// may see damage, and the backup must be a whole store at every moment.
TEST_F(StoreRecoveryTest, StartsInParallelNeitherFailNorDamageTheBackup) {
    open()->writeInt("Score", 1);
    // The second open puts Score into the backup, so the sampling loop may take a backup without
    // rows as a bad one from its first look.
    open();
    constexpr int kProcesses = 5;
    constexpr int kRounds = 12;
    std::vector<pid_t> children;
    for (int k = 0; k < kProcesses; ++k) {
        // No store is open in the parent at this point. SQLite connections must not be carried
        // across a fork, so each child opens its own.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The exit code tells the parent what went wrong: 2 for an exception, 3 for a notice,
            // 4 for a wrong Score. The child catches everything and ends with _exit, so it never
            // runs on into the parent's tests.
            int code = 0;
            try {
                for (int round = 0; round < kRounds && code == 0; ++round) {
                    // Any notice counts as a failure here. It is turned into an exit code because
                    // a list filled in the child would not be seen by the parent.
                    auto store = SqliteSettings::open(dir_, [&](std::string_view) { code = 3; });
                    // Each process writes only its own key, so no other process can hide a lost
                    // write: after the last round the key must hold 11.
                    store->writeInt("proc" + std::to_string(k), round);
                    if (store->readInt("Score") != 1) code = 4;
                }
            } catch (...) {
                code = 2;
            }
            ::_exit(code);
        }
        children.push_back(child);
    }
    int badBackups = 0;
    int samples = 0;
    for (bool running = true; running;) {
        running = false;
        for (const pid_t child : children) {
            // Must be zeroed each time: with WNOHANG, a process id still at 0 means the child is
            // running. WNOWAIT leaves a finished child in place, so waitpid below can still
            // collect its status.
            siginfo_t info{};
            ::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT);
            running = running || info.si_pid == 0;
        }
        // Read while the children may be replacing the backup, so a half-written file would be
        // caught here. The loop takes one more sample after it has seen the last child finish.
        const RawStore saved = readRaw(backup());
        ++samples;
        if (saved.version != SqliteSettings::kSchemaVersion || saved.rows.empty()) ++badBackups;
        ::usleep(2000);
    }
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "a start failed (" << status << ")";
    }
    EXPECT_EQ(badBackups, 0) << "of " << samples << " samples";
    auto store = open();
    for (int k = 0; k < kProcesses; ++k) {
        EXPECT_EQ(store->readInt("proc" + std::to_string(k)), kRounds - 1);
    }
    EXPECT_TRUE(notices_.empty()) << joined(notices_);
}

}  // namespace
}  // namespace aisle

namespace aisle {
namespace {

// Runs `body` as an ordinary user and returns what it returns: root passes every permission
// check, so as root the body runs in a child that has given root up.
std::string asPlayer(const fs::path& tree, const std::function<std::string()>& body) {
    // Without root the body runs right here and its effects on the fixture remain. With root it
    // runs in a child, and only the returned string comes back.
    if (::geteuid() != 0) return body();
    constexpr uid_t kNobody = 65534;
    // The tests limit what the owner may do, so the new user must own the tree for those modes to
    // apply. The iterator below does not visit the top directory itself, hence this separate call.
    if (::lchown(tree.c_str(), kNobody, kNobody) != 0) return "lchown failed";
    for (const auto& entry : fs::recursive_directory_iterator(tree)) {
        if (::lchown(entry.path().c_str(), kNobody, kNobody) != 0) return "lchown failed";
    }
    int fds[2];
    if (::pipe(fds) != 0) return "pipe failed";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        // The group has to change first, since after setuid the process no longer has the right to
        // change it.
        if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(3);
        const std::string out = body();
        std::size_t done = 0;
        // A write to a pipe may take only part of the data, so the loop goes on from where the
        // last one stopped.
        while (done < out.size()) {
            const ssize_t n = ::write(fds[1], out.data() + done, out.size() - done);
            if (n <= 0) ::_exit(4);
            done += static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string out;
    char buf[512];
    // Read returns 0 once every writing end is closed, which is why the parent closes its own
    // first. Reading comes before waiting: a child whose output fills the pipe would block, and
    // waiting for it then would never end.
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) {
        out.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // The note is added to the output instead of replacing it, so a failed check still shows how
    // far the child got.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) out += " (child failed)";
    return out;
}

struct PermissionCase {
    const char* name;
    // Takes permissions away; returns the file whose name the message must give.
    std::function<fs::path(const fs::path& dir)> restrict;
    bool opens;  // else the open fails, changing nothing
    std::vector<std::string> says;
};

std::ostream& operator<<(std::ostream& os, const PermissionCase& c) {
    return os << c.name;
}

class PermissionTest : public StoreRecoveryTest,
                       public ::testing::WithParamInterface<PermissionCase> {};

// The player is told which file lacks which permission; a file they may not read is not called
// damaged, and nothing is moved or replaced because of it.
TEST_P(PermissionTest, SaysWhichFileAndWhichPermission) {
    const PermissionCase& c = GetParam();
    makeStoreWithBackup();
    // Runs after the store and its backup exist, since some of these modes would prevent creating
    // them.
    const fs::path named = c.restrict(dir_);
    const auto before = snapshot(dir_);

    // Both outcomes are folded into one string with a prefix, as a string is all that can leave
    // the child.
    const std::string outcome = asPlayer(root_, [&]() -> std::string {
        try {
            auto store = open();
            // The notices have to be read inside the body: when it runs in a child, the parent's
            // list stays as it was.
            return "opened: " + joined(notices_);
        } catch (const SettingsError& e) {
            return std::string("refused: ") + e.what();
        }
    });

    EXPECT_THAT(outcome, HasSubstr(c.opens ? "opened: " : "refused: "));
    EXPECT_THAT(outcome, HasSubstr(named.string()));
    for (const auto& part : c.says) EXPECT_THAT(outcome, HasSubstr(part));
    EXPECT_THAT(outcome, Not(HasSubstr("damaged")));
    // This is SQLite's own wording, which names neither the file nor the missing permission.
    EXPECT_THAT(outcome, Not(HasSubstr("readonly database")));
    // The outer directory comes first, because the inner one can only be reached through it. The
    // checks below and the removal of the tree need this access.
    fs::permissions(root_, fs::perms::owner_all);
    fs::permissions(dir_, fs::perms::owner_all);
    if (c.opens) {
        // A successful open may change other files in the directory, so only the backup is
        // compared here. A refused open must leave every file as it was.
        EXPECT_EQ(readBytes(backup()), before.at("settings.db.bak"));
    } else {
        EXPECT_EQ(snapshot(dir_), before);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PermissionTest,
    ::testing::Values(
        PermissionCase{"ReadOnlyDataDirectory",
                       [](const fs::path& dir) {
                           // Read and enter without write: existing files can be opened, but none
                           // can be created or renamed, and the mode prints as 0500.
                           fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
                           return dir;
                       },
                       false,
                       {"cannot write in the data directory", "mode is 0500"}},
        PermissionCase{"DataDirectoryInAFolderThePlayerCannotEnter",
                       [](const fs::path& dir) {
                           // Write permission without execute does not allow passing through a
                           // directory, so nothing below it can be reached. The message must
                           // therefore name the parent, not the data directory.
                           fs::permissions(dir.parent_path(), fs::perms::owner_write);
                           return dir.parent_path();
                       },
                       false,
                       {"cannot reach the data directory", "mode 0200"}},
        PermissionCase{"StoreWithoutWritePermission",
                       [](const fs::path& dir) {
                           fs::permissions(dir / "settings.db", fs::perms::owner_read);
                           return dir / "settings.db";
                       },
                       false,
                       {"cannot read and write", "permission denied", "mode is 0400"}},
        PermissionCase{"UnreadableBackupOfAMissingStore",
                       [](const fs::path& dir) {
                           // With the store gone, the backup is the only source of the values.
                           // Starting fresh would pass over values that still exist, so the open
                           // has to refuse.
                           fs::remove(dir / "settings.db");
                           fs::permissions(dir / "settings.db.bak", fs::perms::none);
                           return dir / "settings.db.bak";
                       },
                       false,
                       {"cannot read", "permission denied", "mode is 0000"}},
        PermissionCase{"UnreadableBackupOfAGoodStore",
                       [](const fs::path& dir) {
                           // Here the store itself is sound and the backup is not needed for
                           // reading, so the open succeeds and only reports that the backup could
                           // not be renewed.
                           fs::permissions(dir / "settings.db.bak", fs::perms::none);
                           return dir / "settings.db.bak";
                       },
                       true,
                       {"cannot read", "mode is 0000", "the backup was not refreshed"}}),
    [](const auto& c) { return std::string(c.param.name); });

}  // namespace
}  // namespace aisle
