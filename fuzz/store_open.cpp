// Any bytes as the store's file: opening it keeps the damage aside or uses it, and whatever it
// opened takes a write that a reopen reads back.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/sqlite_settings.h"

namespace fs = std::filesystem;

namespace {

const fs::path& scratch() {
    static const fs::path dir = [] {
        std::string pattern = (fs::temp_directory_path() / "aisle-fuzz-store-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) abort();
        return fs::path(pattern);
    }();
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace aisle;
    const fs::path dir = scratch() / "data";
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir);
    std::ofstream(dir / SqliteSettings::kFileName, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    const auto quiet = [](std::string_view) {};
    try {
        auto store = SqliteSettings::open(dir, quiet);
        (void)store->list();
        store->writeInt("fuzz", 7);
        if (store->readInt("fuzz") != 7) abort();
    } catch (const SettingsError&) {
        return 0;  // refused with a message: allowed, as long as it does not crash
    }
    // An acknowledged write survives closing and opening again.
    try {
        auto again = SqliteSettings::open(dir, quiet);
        if (again->readInt("fuzz") != 7) abort();
    } catch (const SettingsError&) {
        abort();
    }
    return 0;
}
