#pragma once
// Opening a web page. Only exact https:// addresses pass; the launcher gets the address as one
// argument (never through a shell).
#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace aisle {

// True for a well-formed absolute https:// address with a host and no spaces, quotes or
// control characters.
bool isSafeHttpsUrl(std::string_view url);

// What became of a request to open a page: `reason` says why not, when it was not opened.
struct UrlOpenResult {
    bool opened = false;
    std::string reason;
    bool declined = false;  // not opened on purpose (a run that opens no pages): no failure
};

// An opener that was started but then failed.
struct UrlOpenFailure {
    std::string url;
    std::string reason;
};

class UrlLauncher {
  public:
    virtual ~UrlLauncher() = default;
    // Starts opening the page and returns at once; never waits for the opener to finish.
    virtual UrlOpenResult launch(const std::string& url) = 0;
    // Adds the openers that ended in failure since the last call. Called once a frame.
    virtual void collectFailures(std::vector<UrlOpenFailure>& /*failed*/) {}
};

#ifndef __EMSCRIPTEN__
// Runs the desktop's opener (xdg-open, found on PATH) with the address as its only argument.
// The child keeps only stdin, stdout and stderr; it is reaped without blocking the game, and
// one still running when the launcher goes is reaped by a waiter of its own.
class SystemUrlLauncher final : public UrlLauncher {
  public:
    explicit SystemUrlLauncher(std::string program = "xdg-open") : program_(std::move(program)) {}
    ~SystemUrlLauncher() override;
    SystemUrlLauncher(const SystemUrlLauncher&) = delete;
    SystemUrlLauncher& operator=(const SystemUrlLauncher&) = delete;

    UrlOpenResult launch(const std::string& url) override;
    void collectFailures(std::vector<UrlOpenFailure>& failed) override;
    // Openers started and not yet reaped.
    std::size_t running() const { return children_.size(); }

  private:
    struct Child {
        pid_t pid;
        std::string url;
    };
    std::string program_;
    std::vector<Child> children_;
};
#endif

#ifdef __EMSCRIPTEN__
// In the browser: the page in a new tab, cut off from the game's page. A browser that blocks
// the new tab (no touch just before it) is a page not opened.
class PageUrlLauncher final : public UrlLauncher {
  public:
    UrlOpenResult launch(const std::string& url) override;
};
#endif

// Opens nothing and says why (a headless run, where no one would see the page).
class RefusingUrlLauncher final : public UrlLauncher {
  public:
    explicit RefusingUrlLauncher(std::string reason) : reason_(std::move(reason)) {}
    UrlOpenResult launch(const std::string&) override { return {false, reason_, true}; }

  private:
    std::string reason_;
};

// Remembers what it was asked to open; for tests.
class RecordingUrlLauncher final : public UrlLauncher {
  public:
    UrlOpenResult launch(const std::string& url) override {
        last = url;
        ++count;
        return {true, {}};
    }
    std::string last;
    int count = 0;
};

}  // namespace aisle
