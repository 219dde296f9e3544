#pragma once
// The stored settings on disk: one SQLite file, settings.db, in the player's data directory.
// Every write is committed before writeInt returns. A damaged file is kept aside and the store
// goes on from the backup taken at the last clean open. Each row carries a checksum over the
// store's own random id, its key and its value, so damage SQLite cannot see (and rows or logs
// from another store) are caught at open.
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/settings.h"

struct sqlite3;
struct sqlite3_stmt;

namespace aisle {

// The store cannot be used: a file from a newer version, a data directory we cannot create,
// a failed write. Damage is not an error; it is handled and reported as a notice.
class SettingsError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Receives the one-line notices the store gives (a damaged file kept aside and what was done).
using SettingsNotice = std::function<void(std::string_view line)>;

// Where the store lives: the override when given, else $XDG_DATA_HOME/aisle-service, else
// $HOME/.local/share/aisle-service. Throws SettingsError when neither variable is usable.
std::filesystem::path dataDirectory(const std::optional<std::filesystem::path>& override);
// The same with the environment passed in, so tests need not touch the process's own.
using EnvLookup = std::function<std::optional<std::string>(const char* name)>;
std::filesystem::path dataDirectory(const std::optional<std::filesystem::path>& override,
                                    const EnvLookup& env);

class SqliteSettings final : public Settings {
  public:
    static constexpr int kSchemaVersion = 2;
    static constexpr const char* kFileName = "settings.db";
    static constexpr const char* kBackupName = "settings.db.bak";
    // Held while a process opens the store, so starts in parallel take turns at recovery and
    // at the backup.
    static constexpr const char* kLockName = "settings.db.lock";
    using StoreId = std::array<unsigned char, 16>;

    // Opens (or creates, with the directory at mode 0700) dataDir/settings.db. Throws
    // SettingsError when the file comes from a newer version (it is left untouched), when a
    // file or the directory lacks a permission the store needs (nothing is changed), or the
    // store cannot be opened at all.
    static std::unique_ptr<SqliteSettings> open(const std::filesystem::path& dataDir,
                                                SettingsNotice notice);

    ~SqliteSettings() override;
    SqliteSettings(const SqliteSettings&) = delete;
    SqliteSettings& operator=(const SqliteSettings&) = delete;

    std::int32_t readInt(std::string_view key) const override;
    // Throws std::invalid_argument for an empty key, SettingsError when the write fails.
    void writeInt(std::string_view key, std::int32_t value) override;
    std::vector<std::pair<std::string, std::int32_t>> list() const override;
    void clear() override;

    const std::filesystem::path& file() const { return file_; }

  private:
    struct DbClose {
        void operator()(sqlite3* db) const;
    };
    struct StmtFinalize {
        void operator()(sqlite3_stmt* stmt) const;
    };
    using Db = std::unique_ptr<sqlite3, DbClose>;
    using Stmt = std::unique_ptr<sqlite3_stmt, StmtFinalize>;

    SqliteSettings(std::filesystem::path file, Db db, StoreId id);

    std::filesystem::path file_;
    StoreId id_;
    // Declared before the statements: they must be finalized before the connection closes.
    Db db_;
    Stmt read_;
    Stmt write_;
    Stmt list_;
    Stmt clear_;
};

}  // namespace aisle
