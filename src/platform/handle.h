#pragma once
// Generational slot tables and typed handles. A handle resolves to null once its target is freed,
// so components can keep references across frames without dangling.
#include <cstdint>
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

template <class Base>
class SlotTable {
  public:
    SlotId insert(Base* target) {
        std::uint32_t index;
        if (!free_.empty()) {
            index = free_.back();
            free_.pop_back();
        } else {
            index = static_cast<std::uint32_t>(slots_.size());
            slots_.push_back({});
        }
        Slot& s = slots_[index];
        s.target = target;
        if (++s.generation == 0) s.generation = 1;
        return {index, s.generation};
    }
    void erase(SlotId id) {
        if (Base* b = resolve(id); b) {
            Slot& s = slots_[id.index];
            s.target = nullptr;
            if (++s.generation == 0) s.generation = 1;
            free_.push_back(id.index);
        }
    }
    Base* resolve(SlotId id) const {
        if (id.index >= slots_.size()) return nullptr;
        const Slot& s = slots_[id.index];
        return s.generation == id.generation ? s.target : nullptr;
    }
    void reserve(std::size_t n) {
        slots_.reserve(n);
        free_.reserve(n);
    }

  private:
    struct Slot {
        Base* target = nullptr;
        std::uint32_t generation = 0;
    };
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> free_;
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
