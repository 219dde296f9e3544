#pragma once
// Generational slot tables and typed handles. A handle resolves to null once its target is freed,
// so components can keep references across frames without dangling.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

namespace aisle {

class SceneObject;
class Component;

struct SlotId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;  // 0 never names a live slot
    friend bool operator==(SlotId, SlotId) = default;
    bool null() const { return generation == 0; }
};

// Where a target keeps its own SlotId: an object first thing, a component right after its
// vtable pointer (checked where each is defined). Read by place, so a handle needs no complete
// type of its target.
template <class Base>
struct SlotIdPlace;
template <>
struct SlotIdPlace<SceneObject> {
    static constexpr std::size_t offset = 0;
};
template <>
struct SlotIdPlace<Component> {
    static constexpr std::size_t offset = sizeof(void*);
};

// Each slot is one word: its target while it lives (which keeps its own SlotId, so the
// generation is read there, beside what the caller reads next), and once free, the generation
// it last had and the next free slot. A table then costs a pointer per object, no more.
template <class Base>
class SlotTable {
  public:
    SlotId insert(Base* target) {
        std::uint32_t index;
        std::uint32_t generation = 1;
        if (freeHead_ != kNone) {
            index = freeHead_;
            const std::uint64_t was = slots_[index];
            freeHead_ = static_cast<std::uint32_t>(was >> 1) & kNone;
            generation = static_cast<std::uint32_t>(was >> 32) + 1;
            if (generation == 0) generation = 1;
        } else {
            index = static_cast<std::uint32_t>(slots_.size());
            slots_.push_back(0);
        }
        slots_[index] = reinterpret_cast<std::uintptr_t>(target);
        return {index, generation};
    }
    void erase(SlotId id) {
        if (!resolve(id)) return;
        slots_[id.index] = static_cast<std::uint64_t>(id.generation) << 32 |
                           static_cast<std::uint64_t>(freeHead_) << 1 | 1u;
        freeHead_ = id.index;
    }
    Base* resolve(SlotId id) const {
        if (id.index >= slots_.size()) return nullptr;
        const std::uint64_t v = slots_[id.index];
        if (v & 1u) return nullptr;  // free (a target is aligned, so never odd)
        const auto* at = reinterpret_cast<const unsigned char*>(static_cast<std::uintptr_t>(v));
        SlotId own;
        std::memcpy(&own, at + SlotIdPlace<Base>::offset, sizeof own);
        return own.generation == id.generation
                   ? reinterpret_cast<Base*>(static_cast<std::uintptr_t>(v))
                   : nullptr;
    }
    // What a slot holds now (null when free): for one who knows the slot is still its.
    Base* at(std::uint32_t index) const {
        const std::uint64_t v = slots_[index];
        return v & 1u ? nullptr : reinterpret_cast<Base*>(static_cast<std::uintptr_t>(v));
    }
    void reserve(std::size_t n) { slots_.reserve(n); }

  private:
    static constexpr std::uint32_t kNone = 0x7fffffffu;  // no free slot
    std::vector<std::uint64_t> slots_;
    std::uint32_t freeHead_ = kNone;  // the slot freed last, taken first
};

namespace detail {
// Nothing derives from SceneObject, so this needs no complete type: a Ref to a component type
// that is only declared is fine.
template <class T>
using RefBase =
    std::conditional_t<std::is_same_v<std::remove_const_t<T>, SceneObject>, SceneObject, Component>;
}  // namespace detail

// A typed handle to a scene object or component. Resolve it within one call; never keep the
// raw pointer across frames.
template <class T>
class Ref {
  public:
    using Base = detail::RefBase<T>;
    Ref() = default;
    Ref(const SlotTable<Base>* table, SlotId id) : table_(table), id_(id) {}
    template <class U>
    requires std::is_base_of_v<T, U> Ref(const Ref<U>& other)
        : table_(other.table()), id_(other.id()) {}

    T* get() const {
        if (!table_) return nullptr;
        return static_cast<T*>(table_->resolve(id_));
    }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    SlotId id() const { return id_; }
    const SlotTable<Base>* table() const { return table_; }
    // Same slot of the same table: two engines' handles never compare equal.
    friend bool operator==(const Ref& a, const Ref& b) {
        return a.table_ == b.table_ && a.id_ == b.id_;
    }

  private:
    const SlotTable<Base>* table_ = nullptr;
    SlotId id_{};
};

using ObjectRef = Ref<SceneObject>;

}  // namespace aisle
