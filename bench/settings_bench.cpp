// One stored-settings write with the store's real durability setting. The median counter is
// the number that matters: the mean includes the rare checkpoint that syncs the log to disk.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/sqlite_settings.h"

namespace {

namespace fs = std::filesystem;

void BM_SettingsWrite(benchmark::State& state) {
    std::string pattern = (fs::temp_directory_path() / "aisle-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        state.SkipWithError("mkdtemp failed");
        return;
    }
    const fs::path dir = pattern;
    {
        auto store = aisle::SqliteSettings::open(dir, {});
        std::vector<double> micros;
        std::int32_t value = 0;
        for (auto _ : state) {
            const auto start = std::chrono::steady_clock::now();
            store->writeInt("Score", ++value);
            micros.push_back(
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                    .count());
        }
        std::sort(micros.begin(), micros.end());
        if (!micros.empty()) {
            state.counters["median_us"] = micros[micros.size() / 2];
            state.counters["target_median_us"] = 1000;
            state.counters["p99_us"] = micros[micros.size() * 99 / 100];
        }
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
}
BENCHMARK(BM_SettingsWrite)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

}  // namespace
