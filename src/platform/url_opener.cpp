#include "platform/url_opener.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <spawn.h>
#include <sys/wait.h>
#endif

#include <cctype>
#include <cerrno>
#include <cstring>
#include <thread>
#include <vector>

#ifndef __EMSCRIPTEN__
extern char** environ;
#endif

namespace aisle {

bool isSafeHttpsUrl(std::string_view url) {
    constexpr std::string_view scheme = "https://";
    if (url.size() <= scheme.size() || url.size() > 2048 || url.substr(0, scheme.size()) != scheme)
        return false;
    std::string_view rest = url.substr(scheme.size());
    std::size_t hostEnd = rest.find_first_of("/?#");
    std::string_view host = rest.substr(0, hostEnd);
    if (host.empty() || host.front() == '.' || host.front() == '-') return false;
    bool port = false;
    for (char c : host) {
        auto u = static_cast<unsigned char>(c);
        if (c == ':') {
            if (port) return false;
            port = true;
        } else if (port ? !std::isdigit(u) : !(std::isalnum(u) || c == '.' || c == '-')) {
            return false;  // no user info, no brackets, nothing a launcher could misread
        }
    }
    if (host.front() == ':' || host.back() == ':' || host.find("..") != std::string_view::npos)
        return false;  // a port needs a host name before it
    for (char c : rest) {
        auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u >= 0x7f || c == '"' || c == '\'' || c == '\\' || c == '<' || c == '>' ||
            c == '`' || c == '{' || c == '}' || c == '|' || c == '^')
            return false;
    }
    return true;
}

#ifdef __EMSCRIPTEN__

namespace {
// A new tab cut off from the game's page; 0 when the browser blocked it.
// clang-format off
EM_JS(int, openTab, (const char* url), {
    const tab = window.open(UTF8ToString(url), '_blank');
    if (!tab) return 0;
    tab.opener = null;
    return 1;
});
// clang-format on
}  // namespace

UrlOpenResult PageUrlLauncher::launch(const std::string& url) {
    if (!openTab(url.c_str())) return {false, "the browser blocked the new tab"};
    return {true, {}};
}

#else

namespace {

std::string exitReason(const std::string& program, int status) {
    if (WIFEXITED(status))
        return program + " exited with status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return program + " was ended by signal " + std::to_string(WTERMSIG(status));
    return program + " ended abnormally";
}

}  // namespace

UrlOpenResult SystemUrlLauncher::launch(const std::string& url) {
    std::vector<char*> argv{program_.data(), const_cast<char*>(url.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return {false, "cannot start " + program_};
    // Whatever the game has open (the store, the trace, sockets) is none of the opener's
    // business, whether or not it was opened close-on-exec.
    int err = posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    pid_t pid = 0;
    if (err == 0)
        err = posix_spawnp(&pid, program_.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (err != 0) return {false, "cannot start " + program_ + ": " + std::strerror(err)};
    children_.push_back({pid, url});
    return {true, {}};
}

void SystemUrlLauncher::collectFailures(std::vector<UrlOpenFailure>& failed) {
    for (std::size_t i = 0; i < children_.size();) {
        int status = 0;
        const pid_t r = waitpid(children_[i].pid, &status, WNOHANG);
        if (r == 0) {
            ++i;
            continue;
        }
        if (r == children_[i].pid && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
            failed.push_back({std::move(children_[i].url), exitReason(program_, status)});
        // Reaped, or no longer ours to reap (ECHILD): either way it is done.
        children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

SystemUrlLauncher::~SystemUrlLauncher() {
    std::vector<UrlOpenFailure> ignored;
    collectFailures(ignored);
    if (children_.empty()) return;
    // An opener still running (a browser started directly, say) must not become a zombie, nor
    // hold up the game's exit.
    std::vector<pid_t> pids;
    for (const Child& c : children_) pids.push_back(c.pid);
    std::thread([pids = std::move(pids)] {
        for (pid_t pid : pids) {
            int status = 0;
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }
    }).detach();
}

#endif

}  // namespace aisle
