#pragma once
// The components one scene object owns, in the order added. Most objects carry one, so the
// first lives in the list itself and only a second one takes a buffer; a message to the object
// then finds its component without a hop through a separate allocation.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <utility>

namespace aisle {

class Component;

class ComponentList {
  public:
    using Item = std::unique_ptr<Component>;

    ComponentList() noexcept : many_(nullptr) {}
    ComponentList(ComponentList&& other) noexcept : many_(nullptr) { take(other); }
    ComponentList& operator=(ComponentList&& other) noexcept {
        if (this != &other) {
            clear();
            freeBuffer();
            take(other);
        }
        return *this;
    }
    ComponentList(const ComponentList&) = delete;
    ComponentList& operator=(const ComponentList&) = delete;
    ~ComponentList() {
        clear();
        freeBuffer();
    }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    std::size_t capacity() const { return capacity_; }
    Item* data() { return capacity_ == 1 ? &one_ : many_; }
    const Item* data() const { return capacity_ == 1 ? &one_ : many_; }
    Component& operator[](std::size_t i) const { return *data()[i]; }
    std::span<const Item> items() const { return {data(), size_}; }
    const Item* begin() const { return data(); }
    const Item* end() const { return data() + size_; }

    void push_back(Item c) {
        if (size_ == capacity_) grow();
        ::new (data() + size_) Item(std::move(c));
        ++size_;
    }
    // Destroys the component `c` (when it is here) and closes the gap, keeping the order.
    void erase(const Component* c) {
        Item* d = data();
        std::size_t i = 0;
        while (i < size_ && d[i].get() != c) ++i;
        if (i == size_) return;
        for (; i + 1 < size_; ++i) d[i] = std::move(d[i + 1]);
        d[--size_].~Item();
    }
    // Destroys every component, first to last; the buffer stays.
    void clear() {
        Item* d = data();
        for (std::size_t i = 0; i < size_; ++i) d[i].reset();
        for (std::size_t i = 0; i < size_; ++i) d[i].~Item();
        size_ = 0;
    }
    // Gives a buffer back once the list is empty, to be the list of a new object again.
    void shrink() {
        if (size_ == 0) freeBuffer();
    }

  private:
    void grow() {
        const std::uint32_t cap = capacity_ == 1 ? 4 : capacity_ * 2;
        Item* fresh = static_cast<Item*>(::operator new(cap * sizeof(Item)));
        Item* old = data();
        for (std::size_t i = 0; i < size_; ++i) {
            ::new (fresh + i) Item(std::move(old[i]));
            old[i].~Item();
        }
        freeBuffer();
        many_ = fresh;
        capacity_ = cap;
    }
    void freeBuffer() {
        if (capacity_ > 1) ::operator delete(many_);
        many_ = nullptr;
        capacity_ = 1;
    }
    void take(ComponentList& other) {
        if (other.capacity_ == 1) {
            if (other.size_ == 1) {
                ::new (&one_) Item(std::move(other.one_));
                other.one_.~Item();
                other.many_ = nullptr;
            }
        } else {
            many_ = other.many_;
            other.many_ = nullptr;
        }
        size_ = other.size_;
        capacity_ = other.capacity_;
        other.size_ = 0;
        other.capacity_ = 1;
    }

    union {
        Item one_;    // capacity 1: the only component, when there is one
        Item* many_;  // capacity above 1: the buffer
    };
    std::uint32_t size_ = 0;
    std::uint32_t capacity_ = 1;
};

}  // namespace aisle
