#include "app/window_module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <system_error>

namespace aisle::app {

bool wantsWindow(const Options& o) {
    if (o.headless || !o.scenario.empty()) return false;
    if (!o.screenshotPath.empty()) return true;
    auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v && *v;
    };
    return set("DISPLAY") || set("WAYLAND_DISPLAY");
}

int runWindowModule(const Options& options, std::ostream& err) {
    // Only ever the file beside our own executable: never a search path, never the working
    // directory.
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) {
        err << "aisle-service: cannot tell where the executable is (" << ec.message()
            << "), so the window cannot be loaded; use --headless\n";
        return 1;
    }
    const std::filesystem::path module = self.parent_path() / kWindowModuleFile;
    // Loaded for the rest of the run: SDL's threads and handlers may outlive the call.
    void* handle = ::dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = ::dlerror();
        err << "aisle-service: the window is not available (" << (why ? why : module.string())
            << "); use --headless to run without it\n";
        return 1;
    }
    auto entry = reinterpret_cast<WindowEntry>(::dlsym(handle, kWindowEntry));
    if (!entry) {
        err << "aisle-service: " << module.string() << " is not this game's window module; "
            << "use --headless to run without it\n";
        return 1;
    }
    return entry(&options, sizeof(Options));
}

}  // namespace aisle::app
