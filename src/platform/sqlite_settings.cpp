#include "platform/sqlite_settings.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <limits>
#include <optional>
#include <set>

namespace aisle {
namespace {

namespace fs = std::filesystem;
using StoreId = SqliteSettings::StoreId;
using Rows = std::vector<std::pair<std::string, std::int32_t>>;

// Busy waits only matter when a second process (the settings command) has the file open.
constexpr int kBusyTimeoutMs = 2000;
// Opening takes milliseconds; a start that waits this long for another one has met a hung one.
constexpr int kLockWaitMs = 10000;
// Files that belong to a database file and travel with it when it is kept aside: the log may
// hold its last writes, and left behind it would be dropped or replayed into the next file.
constexpr std::array<const char*, 3> kSidecars = {"-wal", "-shm", "-journal"};
// Copies are written under these names and renamed into place; only the holder of the lock
// touches them, so a name left by a killed start is safe to remove.
constexpr const char* kRestoreTemp = "settings.db.restore.tmp";
constexpr const char* kBackupTemp = "settings.db.bak.tmp";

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

// "0644", for messages about permissions.
std::string modeOf(const fs::path& p) {
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0) return "unknown";
    std::array<char, 8> buf{};
    std::snprintf(buf.data(), buf.size(), "%04o", static_cast<unsigned>(st.st_mode & 07777));
    return buf.data();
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

// Failures that say nothing about the file itself: another process holds it, or memory ran
// out. Every other failure to read a file is damage.
bool transient(int rc) {
    switch (rc & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_NOMEM:
        case SQLITE_INTERRUPT:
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
#ifndef __EMSCRIPTEN__  // the page's in-memory files have no renameat2; the page is their only user
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    if (errno != EINVAL && errno != ENOSYS) return false;
#endif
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

void removeWithSidecars(const fs::path& file) {
    std::error_code ec;
    fs::remove(file, ec);
    for (const char* side : kSidecars) fs::remove(withSuffix(file, side), ec);
}

enum class Aside { FileAndSidecars, SidecarsOnly };

// Moves `file` and its sidecars (or only its sidecars) to `file.LABEL-STAMP[-N]`, a name
// nothing has yet; returns it. The sidecars go first: a kill half-way leaves the file where
// it was, to be found and moved again, rather than a file stripped of its log.
fs::path keepAside(const fs::path& file, std::string_view label, Aside what) {
    const std::string stamp = timeStamp();
    for (int n = 0; n < 1000; ++n) {
        std::string suffix = "." + std::string(label) + "-" + stamp;
        if (n > 0) suffix += "-" + std::to_string(n);
        const fs::path target = withSuffix(file, suffix);
        bool taken = present(target);
        for (const char* side : kSidecars) taken = taken || present(withSuffix(target, side));
        if (taken) continue;
        for (const char* side : kSidecars) {
            const fs::path from = withSuffix(file, side);
            if (present(from) && !renameNoReplace(from, withSuffix(target, side))) {
                throw SettingsError("settings: could not move " + shown(from) +
                                    " aside: " + std::strerror(errno));
            }
        }
        if (what == Aside::FileAndSidecars && present(file) && !renameNoReplace(file, target)) {
            throw SettingsError("settings: could not move " + shown(file) + " aside to " +
                                shown(target) + ": " + std::strerror(errno));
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
    if (ec && status.type() != fs::file_type::not_found) {
        std::string why = ec.message();
        if (ec == std::errc::permission_denied) {
            // Name the folder on the way that the player may not enter.
            std::vector<fs::path> way;
            for (fs::path p = dir.parent_path(); !p.empty(); p = p.parent_path()) {
                way.push_back(p);
                if (p == p.parent_path()) break;
            }
            for (auto it = way.rbegin(); it != way.rend(); ++it) {
                if (::access(it->c_str(), X_OK) != 0) {
                    why = "permission denied (" + shown(*it) + " has mode " + modeOf(*it) +
                          "; the game needs to open every folder on the way)";
                    break;
                }
            }
        }
        throw SettingsError("settings: cannot reach the data directory " + shown(dir) + ": " + why);
    }
    if (status.type() != fs::file_type::not_found) {
        throw SettingsError("settings: the data directory " + shown(dir) +
                            " exists but is not a directory");
    }
    const fs::path parent = dir.parent_path();
    if (!parent.empty() && parent != dir) makeDirectory(parent);
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        const int err = errno;
        std::string why = std::strerror(err);
        if (err == EACCES && !parent.empty()) {
            why += " (" + shown(parent) + " has mode " + modeOf(parent) +
                   "; the game needs to create a folder in it)";
        }
        throw SettingsError("settings: could not create the data directory " + shown(dir) + ": " +
                            why);
    }
}

// Says which permission the store lacks on a file, before SQLite turns it into a vaguer error.
void checkAccess(const fs::path& file, bool write) {
    if (::access(file.c_str(), write ? (R_OK | W_OK) : R_OK) == 0) return;
    const int err = errno;
    const std::string verb = write ? "read and write" : "read";
    if (err == EACCES || err == EPERM) {
        throw SettingsError("settings: cannot " + verb + " " + shown(file) +
                            ": permission denied (its mode is " + modeOf(file) +
                            "; the game needs to " + verb + " it)");
    }
    if (err == EROFS) {
        throw SettingsError("settings: cannot write " + shown(file) +
                            ": it is on a read-only file system");
    }
    // Anything else SQLite will meet and report itself.
}

// One start at a time in a data directory: recovery and the backup move and replace files,
// which two starts must not do at once.
class DirLock {
  public:
    explicit DirLock(const fs::path& dir) {
        if (::access(dir.c_str(), W_OK | X_OK) != 0) {
            const int err = errno;
            if (err == EROFS) {
                throw SettingsError("settings: cannot write in the data directory " + shown(dir) +
                                    ": it is on a read-only file system");
            }
            const std::string why =
                err == EACCES || err == EPERM ? "permission denied" : std::strerror(err);
            throw SettingsError("settings: cannot write in the data directory " + shown(dir) +
                                ": " + why + " (its mode is " + modeOf(dir) +
                                "; the game needs to create and change files there)");
        }
        const fs::path file = dir / SqliteSettings::kLockName;
        fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ < 0) {
            throw SettingsError("settings: cannot open " + shown(file) + ": " +
                                std::strerror(errno));
        }
        for (int waited = 0; ::flock(fd_, LOCK_EX | LOCK_NB) != 0; waited += 10) {
            // A file system without locks (some network ones) still gets its store; starts in
            // parallel are then only as safe as they were without the lock.
            if (errno == ENOLCK || errno == EOPNOTSUPP) return;
            if (errno != EWOULDBLOCK && errno != EINTR) {
                const int err = errno;
                ::close(fd_);
                throw SettingsError("settings: cannot lock " + shown(file) + ": " +
                                    std::strerror(err));
            }
            if (waited >= kLockWaitMs) {
                ::close(fd_);
                throw SettingsError(
                    "settings: another start of Aisle Service has been opening "
                    "the settings in " +
                    shown(dir) + " for " + std::to_string(kLockWaitMs / 1000) +
                    " s; try again when it has finished");
            }
            ::usleep(10000);
        }
    }
    ~DirLock() { ::close(fd_); }
    DirLock(const DirLock&) = delete;
    DirLock& operator=(const DirLock&) = delete;

  private:
    int fd_ = -1;
};

StoreId newStoreId() {
    StoreId id{};
#ifdef __EMSCRIPTEN__  // the browser's crypto.getRandomValues, through getentropy
    static_assert(sizeof(StoreId) <= 256);
    if (::getentropy(id.data(), id.size()) != 0)
        throw SettingsError("settings: no random numbers for a new store's id");
    return id;
#endif
    std::size_t got = 0;
    while (got < id.size()) {
        const ssize_t n = ::getrandom(id.data() + got, id.size() - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw SettingsError("settings: no random numbers for a new store's id");
        got += static_cast<std::size_t>(n);
    }
    return id;
}

// FNV-1a with a final mix: any single changed byte changes the sum, and every bit of the sum
// depends on every byte. The id makes a row copied from another store fail.
std::int64_t rowSum(const StoreId& id, std::string_view key, std::int32_t value) {
    std::uint64_t h = 0xcbf29ce484222325ULL;
    auto add = [&h](std::uint64_t byte) {
        h ^= byte & 0xff;
        h *= 0x100000001b3ULL;
    };
    for (const unsigned char b : id) add(b);
    for (int i = 0; i < 8; ++i) add(static_cast<std::uint64_t>(key.size()) >> (8 * i));
    for (const char c : key) add(static_cast<unsigned char>(c));
    const auto bits = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) add(bits >> (8 * i));
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    h ^= h >> 33;
    return static_cast<std::int64_t>(h);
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

// What a database file holds, read and checked without changing it.
struct Content {
    int failed = SQLITE_OK;  // a transient failure: nothing is known
    std::string damage;      // why it is damaged, empty when it is sound
    int version = 0;
    bool hasTables = false;
    std::optional<StoreId> id;
    Rows rows;
};

std::string shownKey(std::string_view key) {
    std::string out = "\"";
    for (const char c : key.substr(0, 40)) {
        out += (static_cast<unsigned char>(c) < 0x20 || c == '"') ? '?' : c;
    }
    return out + (key.size() > 40 ? "…\"" : "\"");
}

Content readContentNow(sqlite3* db) {
    Content c;
    auto fail = [&](int rc, std::string_view what) {
        if (transient(rc)) {
            c.failed = rc;
        } else {
            c.damage = std::string(what) + ": " + errorText(db, rc);
        }
        return c;
    };
    // The version first: a newer file must not be touched, not even checked.
    const Row version = firstRow(db, "PRAGMA user_version");
    if (version.rc != SQLITE_OK) return fail(version.rc, "cannot read it");
    if (version.number < 0) {
        c.damage = "unknown format " + std::to_string(version.number);
        return c;
    }
    c.version =
        static_cast<int>(std::min<sqlite3_int64>(version.number, std::numeric_limits<int>::max()));
    if (c.version > SqliteSettings::kSchemaVersion) return c;

    const Row check = firstRow(db, "PRAGMA quick_check");
    if (check.rc != SQLITE_OK) return fail(check.rc, "integrity check failed");
    if (check.text != "ok") {
        c.damage = "integrity check failed: " + check.text;
        return c;
    }
    const Row tables = firstRow(db, "SELECT count(*) FROM sqlite_schema");
    if (tables.rc != SQLITE_OK) return fail(tables.rc, "cannot read its tables");
    c.hasTables = tables.number > 0;
    if (c.version == 0) {
        if (c.hasTables) c.damage = "it is not a settings store (it holds other tables)";
        return c;
    }

    const bool summed = c.version >= 2;
    if (summed) {
        LocalStmt st;
        int rc = sqlite3_prepare_v2(db, "SELECT id FROM identity", -1, &st.stmt, nullptr);
        if (rc != SQLITE_OK) return fail(rc, "its store id is missing");
        int found = 0;
        while ((rc = sqlite3_step(st.stmt)) == SQLITE_ROW) {
            ++found;
            if (sqlite3_column_type(st.stmt, 0) != SQLITE_BLOB ||
                sqlite3_column_bytes(st.stmt, 0) != static_cast<int>(StoreId{}.size())) {
                c.damage = "its store id is malformed";
                return c;
            }
            StoreId id{};
            std::memcpy(id.data(), sqlite3_column_blob(st.stmt, 0), id.size());
            c.id = id;
        }
        if (rc != SQLITE_DONE) return fail(rc, "cannot read its store id");
        if (found != 1) {
            c.damage = found == 0 ? "its store id is missing" : "it has more than one store id";
            c.id.reset();
            return c;
        }
    }
    LocalStmt st;
    const char* sql = summed ? "SELECT key, value, sum FROM settings ORDER BY key"
                             : "SELECT key, value FROM settings ORDER BY key";
    int rc = sqlite3_prepare_v2(db, sql, -1, &st.stmt, nullptr);
    if (rc != SQLITE_OK) {
        if (transient(rc)) return fail(rc, "");
        c.damage = "the settings table is missing or malformed";
        return c;
    }
    while ((rc = sqlite3_step(st.stmt)) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st.stmt, 0));
        const std::string key(text != nullptr ? text : "",
                              static_cast<std::size_t>(sqlite3_column_bytes(st.stmt, 0)));
        const sqlite3_int64 value = sqlite3_column_int64(st.stmt, 1);
        if (sqlite3_column_type(st.stmt, 0) != SQLITE_TEXT || key.empty() ||
            sqlite3_column_type(st.stmt, 1) != SQLITE_INTEGER ||
            value < std::numeric_limits<std::int32_t>::min() ||
            value > std::numeric_limits<std::int32_t>::max()) {
            c.damage = "a row is malformed";
            return c;
        }
        const auto v = static_cast<std::int32_t>(value);
        if (summed && (sqlite3_column_type(st.stmt, 2) != SQLITE_INTEGER ||
                       sqlite3_column_int64(st.stmt, 2) != rowSum(*c.id, key, v))) {
            c.damage = "the checksum of " + shownKey(key) +
                       " does not match (a changed value, or a row from another store)";
            return c;
        }
        c.rows.emplace_back(key, v);
    }
    if (rc != SQLITE_DONE) return fail(rc, "cannot read its settings");
    return c;
}

// Everything a file holds, read in one transaction: each statement would otherwise take and
// drop a read lock of its own.
Content readContent(sqlite3* db) {
    const bool began = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
    Content c = readContentNow(db);
    if (began && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    return c;
}

enum class Health { Good, Missing, Empty, Damaged, Newer, ForeignLog };

struct Probe {
    Health health = Health::Missing;
    std::string reason;  // why it is damaged
    int version = 0;
    Conn conn;  // open when Good
    std::optional<StoreId> id;
    Rows rows;
};

Probe withHealth(Health health, std::string reason = {}) {
    Probe p;
    p.health = health;
    p.reason = std::move(reason);
    return p;
}

Conn openConn(const std::string& name, int flags, const fs::path& file, int& rc) {
    sqlite3* raw = nullptr;
    rc = sqlite3_open_v2(name.c_str(), &raw, flags, nullptr);
    Conn conn(raw);
    if (rc == SQLITE_OK) {
        sqlite3_extended_result_codes(conn.get(), 1);
        sqlite3_busy_timeout(conn.get(), kBusyTimeoutMs);
    } else if (transient(rc)) {
        throw SettingsError("settings: cannot open " + shown(file) + ": " + errorText(raw, rc));
    }
    return conn;
}

// A file opened "immutable": SQLite reads the file alone, with no locks and no log.
Conn openImmutable(const fs::path& file, int& rc) {
    std::string uri = "file:";
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (const unsigned char c : fs::absolute(file).string()) {
        if (std::isalnum(c) != 0 || std::strchr("/-._~", c) != nullptr) {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 15];
        }
    }
    uri += "?immutable=1";
    return openConn(uri, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, file, rc);
}

// The database file as it is without its log.
std::optional<Content> readWithoutLog(const fs::path& file) {
    int rc = SQLITE_OK;
    Conn conn = openImmutable(file, rc);
    if (rc != SQLITE_OK) return std::nullopt;
    Content c = readContent(conn.get());
    // Another process may be checkpointing into the file right now; what we cannot read
    // proves nothing.
    if (c.failed != SQLITE_OK || !c.damage.empty()) return std::nullopt;
    return c;
}

// The page size a database file's header gives; none when it is no database's header.
std::optional<std::uintmax_t> pageSizeOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    char header[100];
    if (!in.read(header, sizeof header)) return std::nullopt;
    if (std::memcmp(header, "SQLite format 3", 16) != 0) return std::nullopt;
    const unsigned raw =
        static_cast<unsigned char>(header[16]) << 8 | static_cast<unsigned char>(header[17]);
    const std::uintmax_t page = raw == 1 ? 65536u : raw;
    if (page < 512 || (page & (page - 1)) != 0) return std::nullopt;  // SQLite refuses it itself
    return page;
}

// Looks at a settings file without changing it. The store itself (readOnly false) is opened
// so that closing the probe never checkpoints its log into it: a log that turns out to be
// foreign must not reach the file.
Probe probe(const fs::path& file, bool readOnly) {
    if (!present(file)) return {};
    std::error_code ec;
    if (fs::status(file, ec).type() != fs::file_type::regular) {
        return withHealth(Health::Damaged, "it is not a regular file");
    }
    checkAccess(file, !readOnly);
    const std::uintmax_t size = fs::file_size(file, ec);
    if (size == 0 && !ec) return withHealth(Health::Empty);
    // SQLite only ever writes whole pages, and reads a cut-off last page as if it were not
    // there: a file that is not a whole number of pages has lost what it held last.
    if (const auto page = pageSizeOf(file); page && !ec && size % *page != 0) {
        return withHealth(Health::Damaged, "it is cut short (" + std::to_string(size) +
                                               " bytes, not a whole number of " +
                                               std::to_string(*page) + "-byte pages)");
    }
    const bool logBeside = !readOnly && present(withSuffix(file, "-wal"));

    // Only this process writes the backup, under the directory's lock, and always whole (a copy
    // renamed into place, no log): read it as the file alone, without the locking.
    int rc = SQLITE_OK;
    Conn conn = readOnly ? openImmutable(file, rc)
                         : openConn(file.string(), SQLITE_OPEN_READWRITE, file, rc);
    if (rc != SQLITE_OK) {
        return withHealth(Health::Damaged, "cannot open it: " + errorText(conn.get(), rc));
    }
    sqlite3_db_config(conn.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    Content c = readContent(conn.get());
    if (c.failed != SQLITE_OK) {
        throw SettingsError("settings: cannot read " + shown(file) + ": " +
                            errorText(conn.get(), c.failed));
    }
    if (logBeside) {
        // Our own log only ever moves the file forward and never changes the store's id, and
        // SQLite replays no frame of it that is damaged. So a log that turns a sound file into a
        // damaged one, an older one or another store is not this file's.
        if (auto alone = readWithoutLog(file); alone && alone->version >= 1) {
            if (!c.damage.empty()) return withHealth(Health::ForeignLog, c.damage);
            if (alone->version > c.version) {
                return withHealth(Health::ForeignLog, "it takes the file back to an older format");
            }
            if (alone->id && c.id && *alone->id != *c.id) {
                return withHealth(Health::ForeignLog, "it carries another store's id");
            }
        }
    }
    if (!c.damage.empty()) return withHealth(Health::Damaged, c.damage);
    if (c.version > SqliteSettings::kSchemaVersion) {
        Probe p = withHealth(Health::Newer);
        p.version = c.version;
        return p;
    }
    if (c.version == 0) return withHealth(Health::Empty);
    Probe p = withHealth(Health::Good);
    p.version = c.version;
    p.id = c.id;
    p.rows = std::move(c.rows);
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
    int rc = SQLITE_OK;
    Conn conn = openConn(file.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, file, rc);
    if (rc != SQLITE_OK) {
        throw SettingsError("settings: cannot open " + shown(file) + ": " +
                            errorText(conn.get(), rc));
    }
    return conn;
}

// Writes a copy of `from` to `target` by way of a temporary file renamed into place, so a kill
// at any moment leaves either the old `target` or the whole copy.
void writeCopy(sqlite3* from, const fs::path& temp, const fs::path& target) {
    removeWithSidecars(temp);
    {
        Conn out = openWritable(temp);
        // Until the rename nobody relies on the copy (a crash leaves only a stray temporary), so
        // it needs no journal and no syncs of its own; one sync of the finished file does.
        exec(out.get(), "PRAGMA journal_mode=OFF", temp);
        exec(out.get(), "PRAGMA synchronous=OFF", temp);
        copyDatabase(from, out.get(), temp);
        // The copy carries the log-mode flag; a plain file can be read without a log beside it.
        exec(out.get(), "PRAGMA journal_mode=DELETE", temp);
    }
    syncFile(temp);
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        throw SettingsError("settings: cannot replace " + shown(target) + ": " +
                            std::strerror(errno));
    }
    syncDirectory(target.parent_path());
}

void tell(const SettingsNotice& notice, const std::vector<std::string>& parts) {
    if (parts.empty() || !notice) return;
    std::string line = "settings:";
    for (std::size_t i = 0; i < parts.size(); ++i) line += (i == 0 ? " " : "; ") + parts[i];
    notice(line);
}

bool sidecarsLeft(const fs::path& file) {
    return std::any_of(kSidecars.begin(), kSidecars.end(),
                       [&](const char* side) { return present(withSuffix(file, side)); });
}

// Gets settings.db back to something that opens: a damaged file (or the stray journal files of
// a missing one) goes aside, then the backup is restored when it holds anything. Says what it
// did in one notice line; says nothing on a first start.
void recover(const fs::path& file, const fs::path& backup, const Probe& main,
             const SettingsNotice& notice) {
    // The backup is looked at before anything moves: one we may not read, or one from a newer
    // version, stops the start with every file as it was.
    Probe saved = probe(backup, true);
    if (saved.health == Health::Newer) throw SettingsError(newerMessage(backup, saved.version));
    const bool usable = saved.health == Health::Good && !saved.rows.empty();
    const bool logBeside = present(withSuffix(file, "-wal"));

    std::vector<std::string> told;
    switch (main.health) {
        case Health::Damaged: {
            const fs::path aside = keepAside(file, "damaged", Aside::FileAndSidecars);
            told.push_back(shown(file) + " was damaged (" + main.reason + "); kept it as " +
                           shown(aside));
            break;
        }
        case Health::Missing:
            if (sidecarsLeft(file)) {
                const fs::path aside = keepAside(file, "orphaned", Aside::SidecarsOnly);
                told.push_back(shown(file) +
                               " was missing but its journal files were left; kept them as " +
                               shown(aside) + "-*");
            } else if (saved.health != Health::Missing) {
                told.push_back(shown(file) + " was missing");
            }
            break;
        case Health::Empty:
            // SQLite would drop a log beside an empty file; it may hold a store's writes.
            if (logBeside) {
                const fs::path aside = keepAside(file, "orphaned", Aside::FileAndSidecars);
                told.push_back(shown(file) + " was empty but a write-ahead log was left; kept " +
                               "them as " + shown(aside) + "*");
            } else if (usable) {
                const fs::path aside = keepAside(file, "empty", Aside::FileAndSidecars);
                told.push_back(shown(file) + " was empty (kept it as " + shown(aside) + ")");
            }
            break;
        default:
            break;
    }
    switch (saved.health) {
        case Health::Good:
            if (usable) {
                writeCopy(saved.conn.get(), file.parent_path() / kRestoreTemp, file);
                told.push_back("restored the settings from the backup " + shown(backup));
            } else if (!told.empty()) {
                told.push_back("the backup " + shown(backup) +
                               " holds no settings, so the settings start fresh");
            }
            break;
        case Health::Missing:
            if (!told.empty()) told.push_back("there is no backup, so the settings start fresh");
            break;
        default: {
            const std::string reason = saved.health == Health::Empty ? "it is empty" : saved.reason;
            saved.conn.reset();
            const fs::path aside = keepAside(backup, "damaged", Aside::FileAndSidecars);
            told.push_back("the backup " + shown(backup) + " was damaged (" + reason +
                           "); kept it as " + shown(aside));
            told.push_back("the settings start fresh");
            break;
        }
    }
    tell(notice, told);
}

std::string keyList(const std::vector<std::string>& keys) {
    std::string out;
    for (std::size_t i = 0; i < keys.size() && i < 5; ++i) out += (i == 0 ? "" : ", ") + keys[i];
    if (keys.size() > 5) out += ", …";
    return out;
}

// Replaces the backup by a copy of the store. A backup that holds what the store does not (or
// that cannot be read as ours) is kept aside, saying so, rather than overwritten. One that
// already holds just what the store does is left as it is: most starts change nothing, and
// the copy's two disk syncs are most of a start's time.
void refreshBackup(sqlite3* db, const Rows& now, const StoreId& id, const fs::path& backup,
                   const SettingsNotice& notice) {
    Probe old = probe(backup, true);
    std::string why;
    std::string label;
    switch (old.health) {
        case Health::Good: {
            // Both lists come in key order.
            if (old.version == SqliteSettings::kSchemaVersion && old.id == id && old.rows == now)
                return;
            std::set<std::string> have;
            for (const auto& [key, value] : now) have.insert(key);
            std::vector<std::string> lost;
            for (const auto& [key, value] : old.rows) {
                if (have.count(key) == 0) lost.push_back(key);
            }
            if (!lost.empty()) {
                why = "the backup " + shown(backup) + " held " + std::to_string(lost.size()) +
                      (lost.size() == 1 ? " setting" : " settings") + " the store no longer has (" +
                      keyList(lost) + ")";
                label = "replaced";
            }
            break;
        }
        case Health::Damaged:
            why = "the backup " + shown(backup) + " was damaged (" + old.reason + ")";
            label = "damaged";
            break;
        case Health::Newer:
            why = "the backup " + shown(backup) + " was written by a newer version";
            label = "newer";
            break;
        default:
            break;
    }
    old.conn.reset();
    if (!why.empty()) {
        const fs::path aside = keepAside(backup, label, Aside::FileAndSidecars);
        tell(notice, {why + "; kept it as " + shown(aside) + " and took a new backup"});
    }
    writeCopy(db, backup.parent_path() / kBackupTemp, backup);
}

// The tables of the current format, in a transaction the caller holds.
void createTables(sqlite3* db, const fs::path& file, const StoreId& id) {
    exec(db,
         "CREATE TABLE identity (id BLOB NOT NULL CHECK (typeof(id) = 'blob' AND length(id) = "
         "16));"
         "CREATE TABLE settings ("
         " key TEXT PRIMARY KEY NOT NULL CHECK (typeof(key) = 'text' AND key <> ''),"
         " value INTEGER NOT NULL CHECK (typeof(value) = 'integer'"
         " AND value BETWEEN -2147483648 AND 2147483647),"
         " sum INTEGER NOT NULL CHECK (typeof(sum) = 'integer')"
         ") WITHOUT ROWID",
         file);
    LocalStmt st;
    int rc = sqlite3_prepare_v2(db, "INSERT INTO identity (id) VALUES (?1)", -1, &st.stmt, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_bind_blob(st.stmt, 1, id.data(), static_cast<int>(id.size()), SQLITE_STATIC);
        rc = sqlite3_step(st.stmt);
    }
    if (rc != SQLITE_DONE) {
        throw SettingsError("settings: " + shown(file) + ": " + errorText(db, rc));
    }
}

// The first format had no store id and no checksums; its rows move over unchanged.
void upgradeFromFirstFormat(sqlite3* db, const fs::path& file, const StoreId& id) {
    exec(db, "ALTER TABLE settings RENAME TO settings_first", file);
    createTables(db, file, id);
    LocalStmt read;
    LocalStmt write;
    int rc =
        sqlite3_prepare_v2(db, "SELECT key, value FROM settings_first", -1, &read.stmt, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_prepare_v2(db, "INSERT INTO settings (key, value, sum) VALUES (?1, ?2, ?3)",
                                -1, &write.stmt, nullptr);
    }
    while (rc == SQLITE_OK && (rc = sqlite3_step(read.stmt)) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(read.stmt, 0));
        const std::string key(text != nullptr ? text : "",
                              static_cast<std::size_t>(sqlite3_column_bytes(read.stmt, 0)));
        const auto value = static_cast<std::int32_t>(sqlite3_column_int64(read.stmt, 1));
        sqlite3_bind_text64(write.stmt, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
        sqlite3_bind_int(write.stmt, 2, value);
        sqlite3_bind_int64(write.stmt, 3, rowSum(id, key, value));
        rc = sqlite3_step(write.stmt);
        sqlite3_reset(write.stmt);
        if (rc == SQLITE_DONE) rc = SQLITE_OK;
    }
    if (rc != SQLITE_DONE) {
        throw SettingsError("settings: could not upgrade " + shown(file) + ": " +
                            errorText(db, rc));
    }
    exec(db, "DROP TABLE settings_first", file);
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
    const DirLock lock(dataDir);
    const fs::path file = dataDir / kFileName;
    const fs::path backup = dataDir / kBackupName;
    // Left by a start that was killed while copying; nothing relies on them.
    removeWithSidecars(dataDir / kRestoreTemp);
    removeWithSidecars(dataDir / kBackupTemp);

    Probe main = probe(file, false);
    if (main.health == Health::ForeignLog) {
        main.conn.reset();
        const fs::path aside = keepAside(file, "foreign", Aside::SidecarsOnly);
        tell(notice,
             {shown(withSuffix(file, "-wal")) + " does not belong to this store (" + main.reason +
              "); kept it as " + shown(withSuffix(aside, "-wal")) + " and went on without it"});
        main = probe(file, false);
    }
    if (main.health == Health::Newer) throw SettingsError(newerMessage(file, main.version));
    if (main.health != Health::Good) {
        recover(file, backup, main, notice);
        main = probe(file, false);
        if (main.health == Health::Newer) throw SettingsError(newerMessage(file, main.version));
        if (main.health == Health::Damaged || main.health == Health::ForeignLog) {
            throw SettingsError("settings: " + shown(file) + " is unusable: " + main.reason);
        }
    }

    Conn conn;
    StoreId id{};
    if (main.health == Health::Good) {
        conn = std::move(main.conn);
        if (main.id) id = *main.id;
    } else {
        // A new store is made in rollback mode, so its id is in the file itself before any log
        // exists: that is what a log found beside it later is checked against.
        conn = openWritable(file);
        id = newStoreId();
        exec(conn.get(), "BEGIN IMMEDIATE", file);
        try {
            createTables(conn.get(), file, id);
            exec(conn.get(), "PRAGMA user_version = 2", file);
            exec(conn.get(), "COMMIT", file);
        } catch (...) {
            sqlite3_exec(conn.get(), "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }
    sqlite3* db = conn.get();
    // WAL with synchronous=NORMAL: a commit is in the log (in the OS's hands) when the write
    // returns, which a killed process cannot undo; the log reaches the disk at checkpoints.
    const Row mode = firstRow(db, "PRAGMA journal_mode=WAL");
    if (mode.rc != SQLITE_OK) {
        throw SettingsError("settings: " + shown(file) + ": " + errorText(db, mode.rc));
    }
    // Without a log (a file system with no shared memory) only a full sync keeps the file sound.
    exec(db, mode.text == "wal" ? "PRAGMA synchronous=NORMAL" : "PRAGMA synchronous=FULL", file);

    static_assert(kSchemaVersion == 2, "a new format needs its upgrade step here");
    if (main.health == Health::Good && main.version < kSchemaVersion) {
        id = newStoreId();
        exec(db, "BEGIN IMMEDIATE", file);
        try {
            const Row version = firstRow(db, "PRAGMA user_version");
            if (version.rc != SQLITE_OK) {
                throw SettingsError("settings: " + shown(file) + ": " + errorText(db, version.rc));
            }
            if (version.number != 1) {
                throw SettingsError("settings: " + shown(file) + " changed its format (to " +
                                    std::to_string(version.number) + ") while it was opened");
            }
            upgradeFromFirstFormat(db, file, id);
            exec(db, "PRAGMA user_version = 2", file);
            exec(db, "COMMIT", file);
        } catch (...) {
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }
    // The store is ours now: closing it may fold the log into the file again.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);

    std::unique_ptr<SqliteSettings> store(new SqliteSettings(file, Db(conn.release()), id));
    try {
        refreshBackup(store->db_.get(), store->list(), id, backup, notice);
    } catch (const SettingsError& e) {
        // The store itself is fine; an old backup is better than none, so go on.
        if (notice) notice(std::string(e.what()) + " (the backup was not refreshed)");
    }
    return store;
}

SqliteSettings::SqliteSettings(std::filesystem::path file, Db db, StoreId id)
    : file_(std::move(file)), id_(id), db_(std::move(db)) {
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
        "INSERT INTO settings (key, value, sum) VALUES (?1, ?2, ?3)"
        " ON CONFLICT (key) DO UPDATE SET value = excluded.value, sum = excluded.sum");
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
    sqlite3_bind_int64(st, 3, rowSum(id_, key, value));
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
