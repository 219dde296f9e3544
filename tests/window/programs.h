#pragma once
// Starting other programs from a test (the game, Xvfb, xdotool, ImageMagick), with their
// arguments as given: no shell in between.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace aisle::windowtest {

inline bool onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    const std::string dirs = path ? path : "/usr/bin:/bin";
    for (std::size_t at = 0; at <= dirs.size();) {
        std::size_t end = dirs.find(':', at);
        if (end == std::string::npos) end = dirs.size();
        if (::access((std::filesystem::path(dirs.substr(at, end - at)) / program).c_str(), X_OK) ==
            0)
            return true;
        at = end + 1;
    }
    return false;
}

// Starts a program; its output goes to `out` when given. `env` entries ("NAME=value") are added
// to this process's environment for it.
inline pid_t spawn(const std::vector<std::string>& args, const std::string& out = {},
                   const std::vector<std::string>& env = {}) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (char** v = environ; *v; ++v) envp.push_back(*v);
    for (const auto& v : env) envp.push_back(const_cast<char*>(v.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!out.empty())
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Runs a program to its end; its exit status (-1 when it could not run or was killed).
inline int run(const std::vector<std::string>& args, const std::string& out = {}) {
    const pid_t pid = spawn(args, out);
    if (pid < 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) < 0) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace aisle::windowtest
