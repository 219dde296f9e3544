#pragma once
// Object names and tags, each text kept once per engine however many objects carry it: scenes
// make thousands of objects of a few names ("Seat", "Mark", "Crate"), and an object then holds
// a pointer instead of two strings. A text goes when its last object lets go of it, so names a
// scene makes up as it goes ("Passenger17") never pile up over a long session: the pool holds at
// most as many texts as there are living objects, plus the empty one.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace aisle {

class NamePool {
  public:
    struct Entry {
        std::string text;
        std::uint32_t users = 0;
    };

    NamePool() = default;
    NamePool(const NamePool&) = delete;
    NamePool& operator=(const NamePool&) = delete;

    // The entry for `text`, with one more user; the empty text is shared and never counted.
    const Entry* take(std::string_view text);
    // One user fewer; the last one frees the entry. Null and the empty entry are fine.
    void drop(const Entry* entry);
    const Entry* empty() const { return &empty_; }
    // The texts held, the empty one not counted.
    std::size_t size() const { return byText_.size(); }

  private:
    Entry empty_;
    // Objects come in runs of one name: the text taken last skips the lookup.
    Entry* last_ = nullptr;
    std::unordered_map<std::string_view, std::unique_ptr<Entry>> byText_;  // keys view the entries
};

}  // namespace aisle
