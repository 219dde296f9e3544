#pragma once
// A store that runs `afterChange` once each change is in the store beneath: where the files
// themselves do not last (the browser's in-memory file system), that copies them to what does.
#include <functional>
#include <memory>
#include <utility>

#include "platform/settings.h"

namespace aisle {

class SyncedSettings final : public Settings {
  public:
    SyncedSettings(std::unique_ptr<Settings> inner, std::function<void()> afterChange)
        : inner_(std::move(inner)), afterChange_(std::move(afterChange)) {}
    std::int32_t readInt(std::string_view key) const override { return inner_->readInt(key); }
    void writeInt(std::string_view key, std::int32_t value) override {
        inner_->writeInt(key, value);
        afterChange_();
    }
    std::vector<std::pair<std::string, std::int32_t>> list() const override {
        return inner_->list();
    }
    void clear() override {
        inner_->clear();
        afterChange_();
    }

  private:
    std::unique_ptr<Settings> inner_;
    std::function<void()> afterChange_;
};

}  // namespace aisle
