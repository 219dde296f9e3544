#pragma once
// The stored settings: named 32-bit integers that survive restarts. A key never written reads 0.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace aisle {

class Settings {
  public:
    virtual ~Settings() = default;
    virtual std::int32_t readInt(std::string_view key) const = 0;
    // Durable when it returns (the store decides how; see the SQLite store).
    virtual void writeInt(std::string_view key, std::int32_t value) = 0;
    // Every written key with its value, sorted by key.
    virtual std::vector<std::pair<std::string, std::int32_t>> list() const = 0;
    // Forget every key (players' "start over"; the game itself never calls it).
    virtual void clear() = 0;
};

// For tests and throw-away runs.
class MemorySettings final : public Settings {
  public:
    std::int32_t readInt(std::string_view key) const override {
        auto it = values_.find(std::string(key));
        return it == values_.end() ? 0 : it->second;
    }
    void writeInt(std::string_view key, std::int32_t value) override {
        values_[std::string(key)] = value;
    }
    std::vector<std::pair<std::string, std::int32_t>> list() const override {
        return {values_.begin(), values_.end()};
    }
    void clear() override { values_.clear(); }

  private:
    std::map<std::string, std::int32_t, std::less<>> values_;
};

}  // namespace aisle
