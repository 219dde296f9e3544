// Start-up of the real executable: headless to the first frame with a stored progress, then
// quit, against the same executable's --help (what the machine charges for starting the
// process at all), alternating in the same run. Wall time (a child process), median of the runs.
//
// The executable is build/<flavour>/src/aisle-service beside this benchmark, or $AISLE_SERVICE.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string serviceExecutable() {
    if (const char* e = std::getenv("AISLE_SERVICE"); e && *e) return e;
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    return (self.parent_path().parent_path() / "src" / "aisle-service").string();
}

struct RunResult {
    bool ok = false;
    double ms = 0;
};

// Runs exe with args, its output thrown away; its wall time. (Its peak memory is not taken here:
// a child spawned from this large process inherits its high-water mark; bench/startup.sh has it.)
RunResult runOnce(const std::string& exe, std::vector<std::string> args) {
    args.insert(args.begin(), exe);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    RunResult r;
    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, exe.c_str(), &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    if (spawned != 0) return r;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return r;
    r.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return r;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void BM_ExecutableStartUp(benchmark::State& state) {
    constexpr int kRuns = 21;
    const std::string exe = serviceExecutable();
    if (exe.empty() || !fs::exists(exe)) {
        state.SkipWithError("no aisle-service beside the benchmark (set AISLE_SERVICE)");
        return;
    }
    std::string pattern = (fs::temp_directory_path() / "aisle-startup-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        state.SkipWithError("mkdtemp failed");
        return;
    }
    const fs::path dir = pattern;
    const std::vector<std::string> game = {"--headless", "--frames",   "1",
                                           "--quiet",    "--data-dir", (dir / "data").string()};
    // The first run makes the store; a player's start-up finds one, so that is what is timed.
    if (!runOnce(exe, game).ok) state.SkipWithError("the headless run failed");
    std::vector<double> times, floors;
    for (auto _ : state) {
        for (int i = 0; i < kRuns; ++i) {
            const RunResult g = runOnce(exe, game);
            const RunResult h = runOnce(exe, {"--help"});
            if (!g.ok || !h.ok) {
                state.SkipWithError("a run of the executable failed");
                break;
            }
            times.push_back(g.ms);
            floors.push_back(h.ms);
        }
        state.SetIterationTime(median(times) * 1e-3);
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
    const double ms = median(times), floorMs = median(floors);
    state.counters["startup_ms"] = ms;
    state.counters["floor_startup_ms"] = floorMs;
    state.counters["x_floor"] = floorMs > 0 ? ms / floorMs : 0;
    state.counters["target_x_floor"] = 1.5;
}
BENCHMARK(BM_ExecutableStartUp)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
