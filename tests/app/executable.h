/*
 * Starts a program with its input from /dev/null and its two output streams going to files, then
 * polls for its exit and returns the status and text. Program's constructor spawns, wait()
 * collects, and runProgram does both. The member pid_ tracks the child: it is positive until the
 * child is collected and -1 afterwards or when the start failed, so the destructor kills only a
 * child that nobody collected.
 */
#pragma once
// Runs the real executable from a test: arguments as given (no shell), its output captured in
// files, a deadline so that a hang fails the test instead of stalling the suite.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace aisle::apptest {

namespace fs = std::filesystem;

// A fresh directory, removed with everything in it.
struct TempDir {
    TempDir() {
        // mkdtemp replaces the six X characters in place, so the string then holds the real path.
        std::string pattern = (fs::temp_directory_path() / "aisle-exe-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path = pattern;
    }
    ~TempDir() {
        // The error code overload reports a failed removal without throwing out of the destructor.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    fs::path path;
};

// A file that cannot be opened reads as an empty string.
inline std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Run {
    int status = -1;  // exit status; -1 when killed or it could not start
    bool timedOut = false;
    std::string out, err;
};

// A started program; wait() collects it.
class Program {
  public:
    // `env` entries NAME=VALUE replace or add to ours; `scratch` holds the captured output.
    Program(const std::vector<std::string>& args, const fs::path& scratch,
            const std::vector<std::string>& env = {})
        : outFile_(scratch / ("out-" + std::to_string(counter()++))),
          errFile_(outFile_.string() + ".err") {
        std::vector<std::string> environment;
        for (char** e = environ; *e; ++e) {
            std::string entry = *e;
            bool replaced = false;
            // Names are compared with their "=", so an override of HOME does not also drop a
            // variable such as HOMEPAGE.
            for (const auto& mine : env)
                replaced |=
                    entry.substr(0, entry.find('=') + 1) == mine.substr(0, mine.find('=') + 1);
            if (!replaced) environment.push_back(entry);
        }
        environment.insert(environment.end(), env.begin(), env.end());
        // These arrays only point into args and environment, which must stay unchanged until the
        // spawn call returns.
        std::vector<char*> argv, envp;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        for (const auto& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
        argv.push_back(nullptr);
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, outFile_.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, errFile_.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // argv[0] is used as a path; PATH is not searched.
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }

    Run wait(std::chrono::seconds limit = std::chrono::seconds(60)) {
        Run r;
        if (pid_ < 0) return r;
        const auto until = std::chrono::steady_clock::now() + limit;
        int status = 0;
        // A result of 0 means still running. Output goes to files, so the child cannot block on a
        // full pipe while this loop sleeps.
        while (::waitpid(pid_, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > until) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, &status, 0);
                r.timedOut = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // The child is collected and its number may be reused, so the destructor must not signal
        // it.
        pid_ = -1;
        // A timeout or a death by signal gives -1, never a real exit status.
        r.status = !r.timedOut && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = readFile(outFile_);
        r.err = readFile(errFile_);
        return r;
    }

    ~Program() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

  private:
    // One counter serves all instances, so programs sharing a scratch directory get separate
    // files: out-0, out-1 and so on.
    static int& counter() {
        static int n = 0;
        return n;
    }
    // The order matters: errFile_ is built from outFile_.
    fs::path outFile_, errFile_;
    pid_t pid_ = -1;
};

inline Run runProgram(const std::vector<std::string>& args, const fs::path& scratch,
                      const std::vector<std::string>& env = {},
                      std::chrono::seconds limit = std::chrono::seconds(60)) {
    return Program(args, scratch, env).wait(limit);
}

}  // namespace aisle::apptest
