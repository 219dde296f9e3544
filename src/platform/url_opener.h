#pragma once
// Opening a web page. Only exact https:// addresses pass; the launcher gets the address as one
// argument (never through a shell).
#include <string>
#include <string_view>

namespace aisle {

// True for a well-formed absolute https:// address with a host and no spaces, quotes or
// control characters.
bool isSafeHttpsUrl(std::string_view url);

class UrlLauncher {
  public:
    virtual ~UrlLauncher() = default;
    // True when the launch was started.
    virtual bool launch(const std::string& url) = 0;
};

// Runs the desktop's opener (xdg-open) with the address as its only argument.
class SystemUrlLauncher final : public UrlLauncher {
  public:
    bool launch(const std::string& url) override;
};

// Remembers what it was asked to open; for headless runs and tests.
class RecordingUrlLauncher final : public UrlLauncher {
  public:
    bool launch(const std::string& url) override {
        last = url;
        ++count;
        return true;
    }
    std::string last;
    int count = 0;
};

}  // namespace aisle
