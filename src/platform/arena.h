#pragma once
// Where an engine's scene objects and components live: blocks of a few sizes cut from slabs and
// handed back for the next of that size, so making and destroying one does not go through the
// allocator, and those made one after another sit side by side (the per-frame passes and the
// messages walk them in that order). One arena per engine; it goes with it, and until then it
// keeps what the busiest moment needed.
#include <cstddef>
#include <vector>

namespace aisle {

class Arena {
  public:
    static constexpr std::size_t kAlign = 16;
    Arena() = default;
    ~Arena();
    Arena(const Arena&) = delete;
    Arena& operator=(const Arena&) = delete;

    // A block of at least `bytes`, aligned to kAlign; give it back with the same size.
    void* take(std::size_t bytes);
    void give(void* block, std::size_t bytes);

  private:
    static constexpr std::size_t kLargest = 1024;  // bigger ones come from the heap
    static constexpr std::size_t kSlabBytes = 8192;
    static std::size_t sizeClass(std::size_t bytes) { return (bytes + kAlign - 1) / kAlign; }
    void* refill(std::size_t cls);

    std::vector<void*> free_[kLargest / kAlign + 1];  // by size class, the next at the back
    struct Slab {
        void* memory;
        std::size_t bytes;
    };
    std::vector<Slab> slabs_;
};

}  // namespace aisle
