/*
 * Carries out one settings command on the store in dataDir. The words are checked in full before
 * the store is opened, so a refused command line never touches it. The result is an exit code: 0
 * for success, 2 for a refused command line, 1 for an exception while the store is opened or used.
 */
#include "app/settings_command.h"

#include <charconv>
#include <cstdint>
#include <exception>
#include <limits>
#include <optional>
#include <string_view>
#include <system_error>

#include "platform/sqlite_settings.h"

namespace aisle {
namespace {

constexpr std::string_view kUsage = "usage: settings list | get KEY | set KEY VALUE | reset --yes";

int usage(std::ostream& err, std::string_view problem) {
    err << "settings: " << problem << "\n" << kUsage << "\n";
    return 2;
}

// Keys go one a line in `list`, so a key with a space or a control character could not be read
// back from it.
bool plainKey(std::string_view key) {
    if (key.empty()) return false;
    for (const char c : key) {
        // Where char is signed, bytes from 0x80 up are negative and would pass for control
        // characters; the cast lets UTF-8 keys through.
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7f) return false;
    }
    return true;
}

}  // namespace

int runSettingsCommand(const std::filesystem::path& dataDir, const std::vector<std::string>& words,
                       bool yes, std::ostream& out, std::ostream& err) {
    if (words.empty()) return usage(err, "say what to do");
    const std::string& verb = words[0];
    // Counts the verb itself, so "set KEY VALUE" wants 3.
    std::size_t wanted = 0;
    if (verb == "list" || verb == "reset") {
        wanted = 1;
    } else if (verb == "get") {
        wanted = 2;
    } else if (verb == "set") {
        wanted = 3;
    } else {
        return usage(err, "unknown action \"" + verb + "\"");
    }
    if (words.size() != wanted) {
        return usage(err, verb + (wanted == 1   ? " takes nothing more"
                                  : wanted == 2 ? " takes one KEY"
                                                : " takes a KEY and a VALUE"));
    }
    if (wanted >= 2 && !plainKey(words[1])) {
        return usage(err, "\"" + words[1] + "\" is not a key (one word, no spaces)");
    }
    std::int32_t value = 0;
    if (verb == "set") {
        const std::string& text = words[2];
        const char* end = text.data() + text.size();
        const auto [ptr, ec] = std::from_chars(text.data(), end, value);
        // Tested first because an overflow is still a number: 2147483648 is reported with the
        // allowed range, not as malformed text.
        if (ec == std::errc::result_out_of_range) {
            err << "settings: " << text << " is out of range (a setting holds a whole number from "
                << std::numeric_limits<std::int32_t>::min() << " to "
                << std::numeric_limits<std::int32_t>::max() << ")\n";
            return 2;
        }
        // from_chars stops at the first character it can't use, so "12x" parses as 12 with ptr
        // short of end. It also takes no leading space or plus sign, so "+5" is refused.
        if (ec != std::errc() || ptr != end || text.empty()) {
            err << "settings: \"" << text << "\" is not a whole number\n";
            return 2;
        }
    }
    if (verb == "reset" && !yes) {
        err << "settings: reset forgets every stored setting, the player's progress with them; "
               "run \"settings reset --yes\" to do it\n";
        return 2;
    }

    try {
        auto store =
            SqliteSettings::open(dataDir, [&](std::string_view line) { err << line << "\n"; });
        if (verb == "list") {
            for (const auto& [key, stored] : store->list()) out << key << " " << stored << "\n";
        } else if (verb == "get") {
            out << store->readInt(words[1]) << "\n";
        } else if (verb == "set") {
            store->writeInt(words[1], value);
        } else {
            // Counted before clear, since the message tells how many settings were there to
            // forget.
            const std::size_t count = store->list().size();
            store->clear();
            out << "settings: forgot " << count << (count == 1 ? " setting" : " settings") << "\n";
        }
    } catch (const std::exception& e) {
        err << e.what() << "\n";
        return 1;
    }
    return 0;
}

}  // namespace aisle
