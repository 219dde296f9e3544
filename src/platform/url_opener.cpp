#include "platform/url_opener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <vector>

extern char** environ;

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

bool SystemUrlLauncher::launch(const std::string& url) {
    std::vector<char*> argv{const_cast<char*>("xdg-open"), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv.data(), environ) != 0) return false;
    // Reap it in the background is not worth a thread: xdg-open returns at once.
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace aisle
