#include "monetization/analytics_services.h"

#include "platform/log.h"

namespace aisle {

std::string_view statusName(DependencyStatus status) {
    switch (status) {
        case DependencyStatus::Available:
            return "Available";
        case DependencyStatus::Missing:
            return "Missing";
        case DependencyStatus::NotWritable:
            return "NotWritable";
        case DependencyStatus::Disabled:
            return "Disabled";
        case DependencyStatus::Other:
            break;
    }
    return "Other";
}

namespace {
std::filesystem::path fileIn(const std::string& dataDir, const char* name) {
    if (dataDir.empty()) return {};
    return std::filesystem::path(dataDir) / name;
}
}  // namespace

// --- JsonLinesFile -----------------------------------------------------------------------------

JsonLinesFile::JsonLinesFile(std::filesystem::path path, Log* log)
    : path_(std::move(path)), log_(log) {}

void JsonLinesFile::append(const nlohmann::json& line) {
    if (path_.empty() || failed_) return;
    if (!opened_) {
        opened_ = true;
        out_.open(path_, std::ios::app);
    }
    if (out_) out_ << line.dump() << '\n' << std::flush;
    if (!out_) {
        // Keep the game going; say so once.
        failed_ = true;
        if (log_)
            log_->warning("analytics: cannot write " + path_.string() +
                          "; keeping events in memory only");
    }
}

// --- LocalAppAnalytics -------------------------------------------------------------------------

LocalAppAnalytics::LocalAppAnalytics(const std::string& dataDir, Log* log)
    : file_(fileIn(dataDir, kFileName), log) {}

LocalAppAnalytics::~LocalAppAnalytics() {
    // The completion must not outlive us.
    if (worker_.joinable()) worker_.join();
}

void LocalAppAnalytics::checkDependencies(Completion done) {
    if (worker_.joinable()) worker_.join();
    // The worker gets its own copy of the path and touches nothing of ours but defaultApp().
    auto check = [path = file_.path(), done = std::move(done)] {
        DependencyStatus status = DependencyStatus::Available;
        if (!path.empty()) {
            std::ofstream probe(path, std::ios::app);
            if (!probe) status = DependencyStatus::NotWritable;
        }
        done(status);
    };
#ifdef __EMSCRIPTEN__
    check();  // the page has no threads; the result is taken at the first frame all the same
#else
    worker_ = std::thread(std::move(check));
#endif
}

void LocalAppAnalytics::awaitCheck() {
    if (worker_.joinable()) worker_.join();
}

void LocalAppAnalytics::logEvent(std::string_view name, std::string_view param, int value) {
    events_.push_back({std::string(name), std::string(param), static_cast<double>(value)});
    file_.append({{"service", "app"}, {"name", name}, {"param", param}, {"value", value}});
}

// --- LocalGameAnalytics ------------------------------------------------------------------------

LocalGameAnalytics::LocalGameAnalytics(const std::string& dataDir, Log* log)
    : file_(fileIn(dataDir, kFileName), log) {}

void LocalGameAnalytics::designEvent(std::string_view name, float value) {
    if (!initialized_) return;  // the service drops events sent before it was set up
    events_.push_back({std::string(name), {}, static_cast<double>(value)});
    file_.append({{"service", "game"}, {"name", name}, {"value", value}});
}

}  // namespace aisle
