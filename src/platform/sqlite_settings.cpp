#include "platform/sqlite_settings.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>

namespace aisle {
namespace {

namespace fs = std::filesystem;

// Busy waits only matter when a second process (the settings command) has the file open.
constexpr int kBusyTimeoutMs = 2000;
// Files that belong to a database file and travel with it when it is kept aside: the log may
// hold its last writes, and left behind it would be dropped or replayed into the next file.
constexpr std::array<const char*, 3> kSidecars = {"-wal", "-shm", "-journal"};

std::string shown(const fs::path& p) {
    return p.string();
}

fs::path withSuffix(const fs::path& p, std::string_view suffix) {
    fs::path out = p;
    out += std::string(suffix);
    return out;
}

bool present(const fs::path& p) {
    std::error_code ec;
    return fs::symlink_status(p, ec).type() != fs::file_type::not_found;
}

// A connection that closes itself unless handed on.
class Conn {
  public:
    Conn() = default;
    explicit Conn(sqlite3* db) : db_(db) {}
    Conn(Conn&& other) noexcept : db_(std::exchange(other.db_, nullptr)) {}
    Conn& operator=(Conn&& other) noexcept {
        if (this != &other) {
            reset();
            db_ = std::exchange(other.db_, nullptr);
        }
        return *this;
    }
    Conn(const Conn&) = delete;
    Conn& operator=(const Conn&) = delete;
    ~Conn() { reset(); }

    sqlite3* get() const { return db_; }
    sqlite3* release() { return std::exchange(db_, nullptr); }
    void reset() {
        if (db_ != nullptr) sqlite3_close_v2(db_);
        db_ = nullptr;
    }

  private:
    sqlite3* db_ = nullptr;
};

// Finalizes a statement used only inside one helper.
struct LocalStmt {
    sqlite3_stmt* stmt = nullptr;
    ~LocalStmt() { sqlite3_finalize(stmt); }
};

// Leaves a kept statement ready for its next use (and releases its read lock) on every path.
struct ResetAfterUse {
    sqlite3_stmt* stmt;
    ~ResetAfterUse() {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
};

std::string errorText(sqlite3* db, int rc) {
    if (db != nullptr && sqlite3_errcode(db) == rc) return sqlite3_errmsg(db);
    return sqlite3_errstr(rc);
}

// Codes that mean the file itself is bad, as opposed to busy, full or out of memory.
bool meansDamage(int rc) {
    switch (rc & 0xff) {
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
        case SQLITE_CANTOPEN:
        case SQLITE_IOERR:
        case SQLITE_PERM:
        case SQLITE_FORMAT:
            return true;
        default:
            return false;
    }
}

std::string timeStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::array<char, 32> buf{};
    std::strftime(buf.data(), buf.size(), "%Y%m%d-%H%M%S", &local);
    return buf.data();
}

// Rename that fails with EEXIST instead of replacing the target.
bool renameNoReplace(const fs::path& from, const fs::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    if (errno != EINVAL && errno != ENOSYS) return false;
    // The file system cannot do it atomically; check, then rename.
    if (present(to)) {
        errno = EEXIST;
        return false;
    }
    return ::rename(from.c_str(), to.c_str()) == 0;
}

// Its data on the disk before it takes another file's name.
void syncFile(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw SettingsError("settings: cannot reopen " + shown(file) + ": " + std::strerror(errno));
    const int rc = ::fdatasync(fd);
    const int err = errno;
    ::close(fd);
    if (rc != 0)
        throw SettingsError("settings: cannot write " + shown(file) +
                            " to disk: " + std::strerror(err));
}

void syncDirectory(const fs::path& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Moves `file` and its sidecars to `file.LABEL-STAMP[-N]`, a name nothing has yet; returns it.
fs::path keepAside(const fs::path& file, std::string_view label) {
    const std::string stamp = timeStamp();
    for (int n = 0; n < 1000; ++n) {
        std::string suffix = "." + std::string(label) + "-" + stamp;
        if (n > 0) suffix += "-" + std::to_string(n);
        const fs::path target = withSuffix(file, suffix);
        bool taken = present(target);
        for (const char* side : kSidecars) taken = taken || present(withSuffix(target, side));
        if (taken) continue;
        if (present(file) && !renameNoReplace(file, target)) {
            if (errno == EEXIST) continue;
            throw SettingsError("settings: could not move " + shown(file) + " aside to " +
                                shown(target) + ": " + std::strerror(errno));
        }
        for (const char* side : kSidecars) {
            const fs::path from = withSuffix(file, side);
            if (present(from) && !renameNoReplace(from, withSuffix(target, side))) {
                throw SettingsError("settings: could not move " + shown(from) +
                                    " aside: " + std::strerror(errno));
            }
        }
        syncDirectory(file.parent_path());
        return target;
    }
    throw SettingsError("settings: no free name to keep " + shown(file) + " aside");
}

// mkdir -p, with the directories we create readable by the player only.
void makeDirectory(const fs::path& dir) {
    std::error_code ec;
    const auto status = fs::status(dir, ec);
    if (status.type() == fs::file_type::directory) return;
    if (status.type() != fs::file_type::not_found) {
        throw SettingsError("settings: the data directory " + shown(dir) +
                            " exists but is not a directory");
    }
    const fs::path parent = dir.parent_path();
    if (!parent.empty() && parent != dir) makeDirectory(parent);
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        throw SettingsError("settings: could not create the data directory " + shown(dir) + ": " +
                            std::strerror(errno));
    }
}

void exec(sqlite3* db, const char* sql, const fs::path& file) {
    char* msg = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &msg);
    if (rc != SQLITE_OK) {
        std::string text = msg != nullptr ? msg : sqlite3_errstr(rc);
        sqlite3_free(msg);
        throw SettingsError("settings: " + shown(file) + ": " + text);
    }
}

// Runs a statement that yields one text or integer column; returns its first row, or the
// error code when it fails.
struct Row {
    int rc = SQLITE_OK;
    std::string text;
    sqlite3_int64 number = 0;
    bool empty = true;
};
Row firstRow(sqlite3* db, const char* sql) {
    Row row;
    LocalStmt st;
    row.rc = sqlite3_prepare_v2(db, sql, -1, &st.stmt, nullptr);
    if (row.rc != SQLITE_OK) return row;
    const int step = sqlite3_step(st.stmt);
    if (step == SQLITE_ROW) {
        row.empty = false;
        row.number = sqlite3_column_int64(st.stmt, 0);
        if (const unsigned char* t = sqlite3_column_text(st.stmt, 0)) {
            row.text = reinterpret_cast<const char*>(t);
        }
        row.rc = SQLITE_OK;
    } else {
        row.rc = step == SQLITE_DONE ? SQLITE_OK : step;
    }
    return row;
}

enum class Health { Good, Missing, Damaged, Newer };

struct Probe {
    Health health = Health::Missing;
    std::string reason;  // why it is damaged
    int version = 0;
    Conn conn;  // open when Good
};

Probe damaged(std::string reason) {
    Probe p;
    p.health = Health::Damaged;
    p.reason = std::move(reason);
    return p;
}

// Looks at a settings file without changing it.
Probe probe(const fs::path& file, bool readOnly) {
    if (!present(file)) return {};
    std::error_code ec;
    if (fs::status(file, ec).type() != fs::file_type::regular) {
        return damaged("it is not a regular file");
    }
    sqlite3* raw = nullptr;
    const int flags = (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE);
    const int rc = sqlite3_open_v2(file.c_str(), &raw, flags, nullptr);
    Conn conn(raw);
    if (rc != SQLITE_OK) {
        std::string text = errorText(raw, rc);
        if (meansDamage(rc)) return damaged("cannot open it: " + text);
        throw SettingsError("settings: cannot open " + shown(file) + ": " + text);
    }
    sqlite3_extended_result_codes(conn.get(), 1);
    sqlite3_busy_timeout(conn.get(), kBusyTimeoutMs);
    if (!readOnly && sqlite3_db_readonly(conn.get(), "main") == 1) {
        throw SettingsError("settings: " + shown(file) +
                            " cannot be written (check its permissions)");
    }
    auto failed = [&](const Row& row, std::string_view what) -> Probe {
        std::string text = errorText(conn.get(), row.rc);
        if (meansDamage(row.rc)) return damaged(std::string(what) + ": " + text);
        throw SettingsError("settings: cannot read " + shown(file) + ": " + text);
    };

    // The version first: a newer file must not be touched, not even checked.
    const Row version = firstRow(conn.get(), "PRAGMA user_version");
    if (version.rc != SQLITE_OK) return failed(version, "cannot read it");
    if (version.number < 0) return damaged("unknown format " + std::to_string(version.number));
    if (version.number > SqliteSettings::kSchemaVersion) {
        Probe p;
        p.health = Health::Newer;
        p.version = static_cast<int>(version.number);
        return p;
    }
    const Row check = firstRow(conn.get(), "PRAGMA quick_check");
    if (check.rc != SQLITE_OK) return failed(check, "integrity check failed");
    if (check.text != "ok") return damaged("integrity check failed: " + check.text);
    if (version.number == SqliteSettings::kSchemaVersion) {
        LocalStmt st;
        const int prc = sqlite3_prepare_v2(conn.get(), "SELECT key, value FROM settings LIMIT 0",
                                           -1, &st.stmt, nullptr);
        if (prc != SQLITE_OK) return damaged("the settings table is missing");
    }
    Probe p;
    p.health = Health::Good;
    p.version = static_cast<int>(version.number);
    p.conn = std::move(conn);
    return p;
}

std::string newerMessage(const fs::path& file, int version) {
    return "settings: " + shown(file) + " was written by a newer version of Aisle Service " +
           "(settings format " + std::to_string(version) + "; this version reads format " +
           std::to_string(SqliteSettings::kSchemaVersion) +
           " at most); not opening it, the file is left as it is";
}

void copyDatabase(sqlite3* from, sqlite3* to, const fs::path& target) {
    sqlite3_backup* job = sqlite3_backup_init(to, "main", from, "main");
    if (job == nullptr) {
        throw SettingsError("settings: cannot copy to " + shown(target) + ": " +
                            sqlite3_errmsg(to));
    }
    const int step = sqlite3_backup_step(job, -1);
    const int rc = sqlite3_backup_finish(job);
    if (step != SQLITE_DONE || rc != SQLITE_OK) {
        throw SettingsError("settings: cannot copy to " + shown(target) + ": " +
                            errorText(to, rc != SQLITE_OK ? rc : step));
    }
}

Conn openWritable(const fs::path& file) {
    sqlite3* raw = nullptr;
    const int rc =
        sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    Conn conn(raw);
    if (rc != SQLITE_OK) {
        throw SettingsError("settings: cannot open " + shown(file) + ": " + errorText(raw, rc));
    }
    sqlite3_extended_result_codes(conn.get(), 1);
    sqlite3_busy_timeout(conn.get(), kBusyTimeoutMs);
    return conn;
}

// Writes the backup next to it first, so a crash mid-copy never leaves a half backup.
void refreshBackup(sqlite3* db, const fs::path& backup) {
    const fs::path temp = withSuffix(backup, ".tmp");
    std::error_code ec;
    fs::remove(temp, ec);
    for (const char* side : kSidecars) fs::remove(withSuffix(temp, side), ec);
    {
        Conn out = openWritable(temp);
        // Until the rename nobody relies on the copy (a crash leaves only a stray temporary), so
        // it needs no journal and no syncs of its own; one sync of the finished file does.
        exec(out.get(), "PRAGMA journal_mode=OFF", temp);
        exec(out.get(), "PRAGMA synchronous=OFF", temp);
        copyDatabase(db, out.get(), temp);
        // The copy carries the log-mode flag; a plain file can be read without a log beside it.
        exec(out.get(), "PRAGMA journal_mode=DELETE", temp);
    }
    syncFile(temp);
    if (::rename(temp.c_str(), backup.c_str()) != 0) {
        throw SettingsError("settings: cannot replace " + shown(backup) + ": " +
                            std::strerror(errno));
    }
    syncDirectory(backup.parent_path());
}

void tell(const SettingsNotice& notice, const std::vector<std::string>& parts) {
    if (parts.empty() || !notice) return;
    std::string line = "settings:";
    for (std::size_t i = 0; i < parts.size(); ++i) line += (i == 0 ? " " : "; ") + parts[i];
    notice(line);
}

// Gets settings.db back to something that opens: a damaged file (or the stray journal files of
// a missing one) goes aside, then the backup is restored when it is usable. Says what it did in
// one notice line; says nothing on a first start.
void recover(const fs::path& file, const fs::path& backup, const Probe& main,
             const SettingsNotice& notice) {
    std::vector<std::string> told;
    const bool damagedFile = main.health == Health::Damaged;
    if (damagedFile) {
        const fs::path aside = keepAside(file, "damaged");
        told.push_back(shown(file) + " was damaged (" + main.reason + "); kept it as " +
                       shown(aside));
    } else {
        bool orphans = false;
        for (const char* side : kSidecars) orphans = orphans || present(withSuffix(file, side));
        if (orphans) {
            const fs::path aside = keepAside(file, "orphaned");
            told.push_back(shown(file) +
                           " was missing but its journal files were left; kept them as " +
                           shown(aside) + "-*");
        }
    }
    Probe saved = probe(backup, true);
    switch (saved.health) {
        case Health::Good: {
            if (told.empty()) told.push_back(shown(file) + " was missing");
            Conn out = openWritable(file);
            copyDatabase(saved.conn.get(), out.get(), file);
            told.push_back("restored the settings from the backup " + shown(backup));
            break;
        }
        case Health::Newer:
            tell(notice, told);
            throw SettingsError(newerMessage(backup, saved.version));
        case Health::Damaged: {
            const fs::path aside = keepAside(backup, "damaged");
            told.push_back("the backup " + shown(backup) + " was damaged" +
                           (damagedFile ? " too (" : " (") + saved.reason + "); kept it as " +
                           shown(aside));
            told.push_back("the settings start fresh");
            break;
        }
        case Health::Missing:
            if (!told.empty()) told.push_back("there is no backup, so the settings start fresh");
            break;
    }
    tell(notice, told);
}

}  // namespace

std::filesystem::path dataDirectory(const std::optional<std::filesystem::path>& override,
                                    const EnvLookup& env) {
    if (override) {
        if (override->empty()) throw SettingsError("settings: the data directory given is empty");
        return *override;
    }
    // XDG says a relative value is to be ignored.
    if (auto xdg = env("XDG_DATA_HOME"); xdg && !xdg->empty() && fs::path(*xdg).is_absolute()) {
        return fs::path(*xdg) / "aisle-service";
    }
    if (auto home = env("HOME"); home && !home->empty()) {
        return fs::path(*home) / ".local" / "share" / "aisle-service";
    }
    throw SettingsError(
        "settings: cannot tell where to keep the settings: neither XDG_DATA_HOME nor HOME is "
        "set (give a data directory with --data-dir)");
}

std::filesystem::path dataDirectory(const std::optional<std::filesystem::path>& override) {
    return dataDirectory(override, [](const char* name) -> std::optional<std::string> {
        const char* value = std::getenv(name);
        if (value == nullptr) return std::nullopt;
        return std::string(value);
    });
}

void SqliteSettings::DbClose::operator()(sqlite3* db) const {
    sqlite3_close_v2(db);
}
void SqliteSettings::StmtFinalize::operator()(sqlite3_stmt* stmt) const {
    sqlite3_finalize(stmt);
}

std::unique_ptr<SqliteSettings> SqliteSettings::open(const std::filesystem::path& dataDir,
                                                     SettingsNotice notice) {
    makeDirectory(dataDir);
    const fs::path file = dataDir / kFileName;
    const fs::path backup = dataDir / kBackupName;
    Probe main = probe(file, false);
    if (main.health == Health::Newer) throw SettingsError(newerMessage(file, main.version));
    if (main.health != Health::Good) {
        recover(file, backup, main, notice);
        main = probe(file, false);
        if (main.health == Health::Newer) throw SettingsError(newerMessage(file, main.version));
        if (main.health == Health::Damaged) {
            throw SettingsError("settings: " + shown(file) + " is unusable: " + main.reason);
        }
        if (main.health == Health::Missing) main.conn = openWritable(file);
    }

    sqlite3* db = main.conn.get();
    // WAL with synchronous=NORMAL: a commit is in the log (in the OS's hands) when the write
    // returns, which a killed process cannot undo; the log reaches the disk at checkpoints.
    const Row mode = firstRow(db, "PRAGMA journal_mode=WAL");
    if (mode.rc != SQLITE_OK) {
        throw SettingsError("settings: " + shown(file) + ": " + errorText(db, mode.rc));
    }
    // Without a log (a file system with no shared memory) only a full sync keeps the file sound.
    exec(db, mode.text == "wal" ? "PRAGMA synchronous=NORMAL" : "PRAGMA synchronous=FULL", file);

    exec(db, "BEGIN IMMEDIATE", file);
    try {
        const Row version = firstRow(db, "PRAGMA user_version");
        if (version.rc != SQLITE_OK) {
            throw SettingsError("settings: " + shown(file) + ": " + errorText(db, version.rc));
        }
        if (version.number > kSchemaVersion) {
            throw SettingsError(newerMessage(file, static_cast<int>(version.number)));
        }
        static_assert(kSchemaVersion == 1, "a new format needs its upgrade step here");
        if (version.number < kSchemaVersion) {
            exec(db,
                 "CREATE TABLE IF NOT EXISTS settings ("
                 " key TEXT PRIMARY KEY NOT NULL CHECK (typeof(key) = 'text' AND key <> ''),"
                 " value INTEGER NOT NULL CHECK (typeof(value) = 'integer'"
                 " AND value BETWEEN -2147483648 AND 2147483647)"
                 ") WITHOUT ROWID",
                 file);
            exec(db, "PRAGMA user_version = 1", file);
        }
        exec(db, "COMMIT", file);
    } catch (...) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }

    std::unique_ptr<SqliteSettings> store(new SqliteSettings(file, Db(main.conn.release())));
    try {
        refreshBackup(store->db_.get(), backup);
    } catch (const SettingsError& e) {
        // The store itself is fine; an old backup is better than none, so go on.
        if (notice) notice(std::string(e.what()) + " (the backup was not refreshed)");
    }
    return store;
}

SqliteSettings::SqliteSettings(std::filesystem::path file, Db db)
    : file_(std::move(file)), db_(std::move(db)) {
    auto prepare = [&](const char* sql) {
        sqlite3_stmt* raw = nullptr;
        const int rc =
            sqlite3_prepare_v3(db_.get(), sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
        Stmt stmt(raw);
        if (rc != SQLITE_OK) {
            throw SettingsError("settings: " + shown(file_) + ": " + errorText(db_.get(), rc));
        }
        return stmt;
    };
    read_ = prepare("SELECT value FROM settings WHERE key = ?1");
    write_ = prepare(
        "INSERT INTO settings (key, value) VALUES (?1, ?2)"
        " ON CONFLICT (key) DO UPDATE SET value = excluded.value");
    list_ = prepare("SELECT key, value FROM settings ORDER BY key");
    clear_ = prepare("DELETE FROM settings");
}

SqliteSettings::~SqliteSettings() = default;

std::int32_t SqliteSettings::readInt(std::string_view key) const {
    sqlite3_stmt* st = read_.get();
    ResetAfterUse guard{st};
    sqlite3_bind_text64(st, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) return static_cast<std::int32_t>(sqlite3_column_int64(st, 0));
    if (rc == SQLITE_DONE) return 0;
    throw SettingsError("settings: could not read \"" + std::string(key) + "\" from " +
                        shown(file_) + ": " + errorText(db_.get(), rc));
}

void SqliteSettings::writeInt(std::string_view key, std::int32_t value) {
    if (key.empty()) throw std::invalid_argument("settings: a key must not be empty");
    if (key.find('\0') != std::string_view::npos) {
        throw std::invalid_argument("settings: a key must not contain a NUL character");
    }
    sqlite3_stmt* st = write_.get();
    ResetAfterUse guard{st};
    sqlite3_bind_text64(st, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
    sqlite3_bind_int(st, 2, value);
    const int rc = sqlite3_step(st);
    if (rc != SQLITE_DONE) {
        throw SettingsError("settings: could not write \"" + std::string(key) + "\" to " +
                            shown(file_) + ": " + errorText(db_.get(), rc));
    }
}

std::vector<std::pair<std::string, std::int32_t>> SqliteSettings::list() const {
    sqlite3_stmt* st = list_.get();
    ResetAfterUse guard{st};
    std::vector<std::pair<std::string, std::int32_t>> out;
    int rc = SQLITE_OK;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        const int size = sqlite3_column_bytes(st, 0);
        out.emplace_back(std::string(text != nullptr ? text : "", static_cast<std::size_t>(size)),
                         static_cast<std::int32_t>(sqlite3_column_int64(st, 1)));
    }
    if (rc != SQLITE_DONE) {
        throw SettingsError("settings: could not list " + shown(file_) + ": " +
                            errorText(db_.get(), rc));
    }
    return out;
}

void SqliteSettings::clear() {
    sqlite3_stmt* st = clear_.get();
    ResetAfterUse guard{st};
    const int rc = sqlite3_step(st);
    if (rc != SQLITE_DONE) {
        throw SettingsError("settings: could not clear " + shown(file_) + ": " +
                            errorText(db_.get(), rc));
    }
}

}  // namespace aisle
