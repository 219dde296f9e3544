/*
 * Puts settings stores on disk in chosen states and reads them back through SQLite directly, so a
 * test can check SqliteSettings against something other than itself. The raw helpers each open and
 * close their own connection, leaving none behind for the next step. The fixture names a data
 * directory inside a new temporary one, opens stores there and gathers their notices in one list
 * across reopenings.
 */
#pragma once
// A fresh data directory per test and the file helpers the store's tests share.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/sqlite_settings.h"

namespace aisle::storetest {

namespace fs = std::filesystem;

// A file that can't be opened reads as an empty string, so this doesn't tell a missing file from
// an empty one.
inline std::string readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeBytes(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Everything in a directory, name -> contents (directories read as empty).
inline std::map<std::string, std::string> snapshot(const fs::path& dir) {
    std::map<std::string, std::string> out;
    // Not recursive, and throws if the directory doesn't exist. The map sorts by name, so two
    // snapshots compare with == whatever order the directory lists its entries in.
    for (const auto& entry : fs::directory_iterator(dir)) {
        out[entry.path().filename().string()] =
            entry.is_regular_file() ? readBytes(entry.path()) : std::string();
    }
    return out;
}

// A raw SQLite file with a chosen format version, as a newer build of the game would leave it.
inline void writeRawStore(const fs::path& file, int version, int score) {
    sqlite3* db = nullptr;
    // ASSERT_ returns from this helper only: the calling test carries on with the failure
    // recorded.
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    // CREATE TABLE has no IF NOT EXISTS, so the file must not hold a settings table yet.
    const std::string sql =
        "CREATE TABLE settings (key TEXT PRIMARY KEY, value INTEGER) WITHOUT ROWID;"
        "INSERT INTO settings VALUES ('Score', " +
        std::to_string(score) + "); PRAGMA user_version = " + std::to_string(version) + ";";
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

// What a file holds, read directly: its format number and its rows.
struct RawStore {
    // Stays -1 if the file can't be opened or read; a database whose version was never set gives
    // 0.
    int version = -1;
    std::vector<std::pair<std::string, std::int32_t>> rows;
};
inline RawStore readRaw(const fs::path& file) {
    RawStore out;
    sqlite3* db = nullptr;
    // Read-only without the create flag: looking at a missing file fails and doesn't leave a new
    // one behind.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW) {
            out.version = sqlite3_column_int(st, 0);
        }
        sqlite3_finalize(st);
        st = nullptr;
        // Without a settings table the prepare fails and rows stays empty, while the version read
        // above is kept. The order lets a test compare rows with a fixed list.
        if (sqlite3_prepare_v2(db, "SELECT key, value FROM settings ORDER BY key", -1, &st,
                               nullptr) == SQLITE_OK) {
            while (sqlite3_step(st) == SQLITE_ROW) {
                out.rows.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                                      sqlite3_column_int(st, 1));
            }
        }
        sqlite3_finalize(st);
    }
    // SQLite usually hands out a handle even when opening fails, so the close is outside the if.
    // Both statements must be finalized first, or the close is refused.
    sqlite3_close(db);
    return out;
}

// Runs SQL on a file directly, as a tool or another program would.
inline void rawExec(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* msg = nullptr;
    // Runs the statements in turn and stops at the first error; those before it have already taken
    // effect unless the SQL opened a transaction.
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &msg), SQLITE_OK)
        << (msg != nullptr ? msg : "") << " in " << sql;
    sqlite3_free(msg);
    sqlite3_close(db);
}

// A store as the first released format left it: WAL mode, no store id, no checksums.
inline void writeFirstFormatStore(const fs::path& file,
                                  const std::vector<std::pair<std::string, int>>& rows) {
    std::string sql =
        "PRAGMA journal_mode=WAL;"
        "CREATE TABLE settings ("
        " key TEXT PRIMARY KEY NOT NULL CHECK (typeof(key) = 'text' AND key <> ''),"
        " value INTEGER NOT NULL CHECK (typeof(value) = 'integer'"
        " AND value BETWEEN -2147483648 AND 2147483647)"
        ") WITHOUT ROWID; PRAGMA user_version = 1;";
    for (const auto& [key, value] : rows) {
        sql += "INSERT INTO settings VALUES ('" + key + "', " + std::to_string(value) + ");";
    }
    // WAL mode is recorded in the file and outlasts this connection.
    rawExec(file, sql);
}

class SqliteSettingsTest : public ::testing::Test {
  protected:
    SqliteSettingsTest() {
        std::string pattern = (fs::temp_directory_path() / "aisle-settings-XXXXXX").string();
        // mkdtemp writes the final name over the Xs, so the pattern must be a writable string. It
        // throws because ASSERT_ can't be used in a constructor.
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        root_ = pattern;
        // Only named, not created: a first open finds no data directory unless the test makes one.
        dir_ = root_ / "data";
    }
    ~SqliteSettingsTest() override {
        std::error_code ec;
        // The error_code form keeps a failed removal from throwing out of the destructor.
        fs::remove_all(root_, ec);
    }

    // The callback holds this fixture's address, so the store must not outlive the fixture.
    std::unique_ptr<SqliteSettings> open() {
        return SqliteSettings::open(dir_,
                                    [this](std::string_view line) { notices_.emplace_back(line); });
    }
    fs::path file() const { return dir_ / "settings.db"; }
    fs::path backup() const { return dir_ / "settings.db.bak"; }
    // Files kept aside under `prefix`, without their sidecars.
    std::vector<fs::path> kept(const std::string& prefix) const {
        std::vector<fs::path> out;
        for (const auto& entry : fs::directory_iterator(dir_)) {
            const std::string name = entry.path().filename().string();
            // rfind at position 0 is a starts-with test. With the prefix "settings.db", both
            // "settings.db" and "settings.db.bak" are listed and "settings.db-wal" is not.
            if (name.rfind(prefix, 0) == 0 && name.find("-wal") == std::string::npos &&
                name.find("-shm") == std::string::npos) {
                out.push_back(entry.path());
            }
        }
        return out;
    }

    fs::path root_;
    fs::path dir_;
    std::vector<std::string> notices_;
};

}  // namespace aisle::storetest
