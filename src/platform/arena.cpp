/*
 * Serves blocks from one free list per size class, cutting a new slab when a list is empty;
 * requests above kLargest go straight to the heap. Free blocks stay poisoned until taken.
 */
#include "platform/arena.h"

#include <algorithm>
#include <new>

#include "platform/poison.h"

namespace aisle {

namespace {
constexpr std::align_val_t kAligned{Arena::kAlign};
}  // namespace

Arena::~Arena() {
    for (const Slab& s : slabs_) {
        AISLE_UNPOISON(s.memory, s.bytes);
        ::operator delete(s.memory, kAligned);
    }
}

void* Arena::take(std::size_t bytes) {
    if (bytes > kLargest) return ::operator new(bytes, kAligned);
    const std::size_t cls = sizeClass(bytes);
    std::vector<void*>& list = free_[cls];
    void* block = list.empty() ? refill(cls) : list.back();
    // refill() leaves its block on the list, so this pop is right for both cases.
    list.pop_back();
    AISLE_UNPOISON(block, cls * kAlign);
    return block;
}

void Arena::give(void* block, std::size_t bytes) {
    // The size alone decides between heap and free list, so it must be the one passed to take().
    if (bytes > kLargest) {
        ::operator delete(block, kAligned);
        return;
    }
    const std::size_t cls = sizeClass(bytes);
    AISLE_POISON(block, cls * kAlign);
    free_[cls].push_back(block);
}

void* Arena::refill(std::size_t cls) {
    const std::size_t size = cls * kAlign;
    // For 40 bytes the class is 3, the block 48 bytes, and a slab holds 8192 / 48 = 170 of them.
    const std::size_t count = std::max<std::size_t>(8, kSlabBytes / size);
    auto* slab = static_cast<unsigned char*>(::operator new(size* count, kAligned));
    slabs_.push_back({slab, size * count});
    AISLE_POISON(slab, size * count);
    // Last block first: the list is taken from the back, so blocks go out in address order.
    std::vector<void*>& list = free_[cls];
    for (std::size_t i = count; i-- > 0;) list.push_back(slab + i * size);
    return list.back();
}

}  // namespace aisle
