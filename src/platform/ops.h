#pragma once
// Operation names without reflection. Each component type lists its named operations once
// (static void bind(Ops<Self>&)); the same table serves delayed calls, named messages and
// UI events bound in a scene.
#include <any>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "platform/handle.h"

namespace aisle {

using OpId = std::uint32_t;
inline constexpr OpId kNoOp = 0xffffffffu;

// The one argument a named operation may take.
class Arg {
  public:
    using Value = std::variant<std::monostate, bool, int, float, std::string, ObjectRef, std::any>;
    Arg() = default;
    Arg(bool v) : v_(v) {}
    Arg(int v) : v_(v) {}
    Arg(float v) : v_(v) {}
    Arg(double v) : v_(static_cast<float>(v)) {}
    Arg(const char* v) : v_(std::string(v)) {}
    Arg(std::string v) : v_(std::move(v)) {}
    Arg(ObjectRef v) : v_(v) {}
    // Any other record (a hit, a damage) travels as std::any. (Every copyable type converts to
    // Value through its std::any alternative, so the test is against the plain kinds above.)
    template <class T>
    requires(!std::is_same_v<std::decay_t<T>, Arg> && !std::is_arithmetic_v<std::decay_t<T>> &&
             !std::is_convertible_v<T, std::string> && !std::is_convertible_v<T, ObjectRef> &&
             !std::is_same_v<std::decay_t<T>, std::any>) Arg(T&& record)
        : v_(std::any(std::forward<T>(record))) {}

    bool empty() const { return std::holds_alternative<std::monostate>(v_); }
    const Value& value() const { return v_; }

    // The argument as P, converting between the numeric kinds; nullopt when it does not fit.
    template <class P>
    std::optional<P> as() const {
        if constexpr (std::is_same_v<P, bool> || std::is_same_v<P, int> ||
                      std::is_same_v<P, float>) {
            if (auto* b = std::get_if<bool>(&v_)) return static_cast<P>(*b);
            if (auto* i = std::get_if<int>(&v_)) return static_cast<P>(*i);
            if (auto* f = std::get_if<float>(&v_)) return static_cast<P>(*f);
        } else if constexpr (std::is_same_v<P, std::string>) {
            if (auto* s = std::get_if<std::string>(&v_)) return *s;
        } else if constexpr (std::is_same_v<P, ObjectRef>) {
            if (auto* r = std::get_if<ObjectRef>(&v_)) return *r;
        }
        if (auto* a = std::get_if<std::any>(&v_)) {
            if (auto* p = std::any_cast<P>(a)) return *p;
        }
        return std::nullopt;
    }

  private:
    Value v_;
};

// What a send without an argument passes: one shared empty argument, not one built per send.
inline const Arg kNoArg{};

// Interned operation names: one table per engine. Messages are sent by literal name every
// frame, so the lookup is a short hash and an open-addressed probe (no division, no nodes).
class OpNames {
  public:
    OpId intern(std::string_view name) {
        const std::uint64_t h = hash(name);
        if (OpId id = lookup(name, h); id != kNoOp) return id;
        if ((names_.size() + 1) * 2 > slots_.size()) grow();
        OpId id = static_cast<OpId>(names_.size());
        names_.emplace_back(name);
        place(id, h);
        return id;
    }
    // kNoOp for a name nobody has interned (so nobody can handle it).
    OpId find(std::string_view name) const { return lookup(name, hash(name)); }
    const std::string& name(OpId id) const { return names_.at(id); }
    std::size_t size() const { return names_.size(); }

  private:
    struct Slot {
        OpId id = kNoOp;
        std::uint32_t tag = 0;  // high bits of the hash, to skip most string compares
    };
    // Whole words and fixed-size loads only: a variable-length copy would be a library call.
    static std::uint64_t hash(std::string_view s) {
        const char* p = s.data();
        std::size_t n = s.size();
        std::uint64_t h = 0x9e3779b97f4a7c15ull ^ n;
        auto mix = [&h](std::uint64_t w) {
            h = (h ^ w) * 0xff51afd7ed558ccdull;
            h ^= h >> 32;
        };
        for (; n > 8; p += 8, n -= 8) mix(load<std::uint64_t>(p));
        std::uint64_t w = 0;  // the last 1 to 8 bytes
        if (n >= 4) {
            w = static_cast<std::uint64_t>(load<std::uint32_t>(p)) << 32 |
                load<std::uint32_t>(p + n - 4);
        } else if (n > 0) {
            w = static_cast<std::uint64_t>(static_cast<unsigned char>(p[0])) << 16 |
                static_cast<std::uint64_t>(static_cast<unsigned char>(p[n / 2])) << 8 |
                static_cast<unsigned char>(p[n - 1]);
        }
        mix(w);
        h *= 0xc4ceb9fe1a85ec53ull;
        return h ^ (h >> 32);
    }
    // Names are short: a byte loop beats a call into memcmp.
    static bool same(const std::string& a, std::string_view b) {
        if (a.size() != b.size()) return false;
        if (a.size() > 32) return a == b;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (a[i] != b[i]) return false;
        return true;
    }
    template <class W>
    static W load(const char* p) {
        W w;
        std::memcpy(&w, p, sizeof w);
        return w;
    }
    OpId lookup(std::string_view name, std::uint64_t h) const {
        if (slots_.empty()) return kNoOp;
        const std::size_t mask = slots_.size() - 1;
        const auto tag = static_cast<std::uint32_t>(h >> 32);
        for (std::size_t i = h & mask;; i = (i + 1) & mask) {
            const Slot& s = slots_[i];
            if (s.id == kNoOp) return kNoOp;
            if (s.tag == tag && same(names_[s.id], name)) return s.id;
        }
    }
    void place(OpId id, std::uint64_t h) {
        const std::size_t mask = slots_.size() - 1;
        std::size_t i = h & mask;
        while (slots_[i].id != kNoOp) i = (i + 1) & mask;
        slots_[i] = {id, static_cast<std::uint32_t>(h >> 32)};
    }
    void grow() {
        slots_.assign(slots_.empty() ? 64 : slots_.size() * 2, Slot{});
        for (std::size_t id = 0; id < names_.size(); ++id)
            place(static_cast<OpId>(id), hash(names_[id]));
    }
    std::vector<Slot> slots_;  // a power of two, at most half full
    std::vector<std::string> names_;
};

class Component;

// One bound operation. A member without a parameter is kept as a member of Component and called
// straight from the send, one indirect call like a virtual one; the other kinds (a parameter, a
// lambda of its own) go through a plain function for their kind, which calls the member kept
// inline, with nothing built on the way (a null argument reads as none). The operation's own id
// goes along, so a refusal can name it.
class Handler {
  public:
    using Thunk = void (*)(const Handler&, Component&, OpId, const Arg*);
    using Plain = void (Component::*)();
    Handler() = default;

    void operator()(Component& c, OpId op, const Arg* arg) const {
        if (thunk_) {
            thunk_(*this, c, op, arg);
        } else {
            (c.*member<Plain>())();
        }
    }
    void operator()(Component& c, OpId op, const Arg& arg) const { (*this)(c, op, &arg); }
    // A plain member has no thunk; its member pointer is never all zero. (Both words count:
    // where the virtual mark sits in the adjustment, as on WebAssembly, the first virtual
    // function's pointer word is 0.)
    explicit operator bool() const {
        std::uintptr_t words[2];
        std::memcpy(words, member_, sizeof words);
        return thunk_ != nullptr || (words[0] | words[1]) != 0;
    }

    static Handler forPlain(Plain fn) { return forMember(nullptr, fn); }
    template <class Member>
    static Handler forMember(Thunk thunk, Member fn) {
        static_assert(sizeof(Member) <= kMemberBytes, "a member pointer larger than expected");
        Handler h;
        h.thunk_ = thunk;
        std::memcpy(h.member_, &fn, sizeof fn);
        return h;
    }
    template <class Member>
    Member member() const {
        Member fn;
        std::memcpy(&fn, member_, sizeof fn);
        return fn;
    }
    // A callable of its own (a lambda bound with addRaw), kept by the type's record.
    template <class F>
    static Handler forCallable(Thunk thunk, const F& fn) {
        Handler h;
        h.thunk_ = thunk;
        h.callable_ = &fn;
        return h;
    }
    template <class F>
    const F& callable() const {
        return *static_cast<const F*>(callable_);
    }

  private:
    static constexpr std::size_t kMemberBytes = 2 * sizeof(void*);
    Thunk thunk_ = nullptr;
    alignas(void*) unsigned char member_[kMemberBytes] = {};
    const void* callable_ = nullptr;
};

// What kind of value an argument holds, and what a parameter of type P wants, as a log names them.
std::string argKind(const Arg& arg);
std::string kindName(const std::type_info& type);
template <class P>
std::string parameterKind() {
    if constexpr (std::is_same_v<P, bool>) {
        return "bool";
    } else if constexpr (std::is_same_v<P, int>) {
        return "int";
    } else if constexpr (std::is_same_v<P, float>) {
        return "float";
    } else if constexpr (std::is_same_v<P, std::string>) {
        return "string";
    } else if constexpr (std::is_same_v<P, ObjectRef>) {
        return "object";
    } else {
        return kindName(typeid(P));
    }
}
// Logs that operation `op` of `c` was not run: it takes `wanted`, the argument was another kind.
void refuseArgument(Component& c, OpId op, const std::string& wanted, const Arg& arg);

// A component field read by name (scenario conditions, the autoplay): a number, a flag or a text.
using FieldValue = std::variant<double, bool, std::string>;
using FieldReader = std::function<FieldValue(const Component&)>;

// What the runtime knows of one registered component type.
struct TypeInfo {
    std::string name;
    std::type_index type = typeid(void);
    std::size_t bytes = 0;  // the class's size
    bool hasStart = true;   // false: it keeps Component's empty start
    // Indexed by OpId - handlerBase: a type's own names are interned together, so its table
    // spans them, not every name interned before it.
    std::vector<Handler> handlers;
    OpId handlerBase = 0;
    std::vector<std::shared_ptr<const void>> callables;  // what handlers bound with addRaw call
    // The subsystems' reports it takes (platform/reports.h): which, and how to reach that side.
    struct Reports {
        OpId name;
        void* (*as)(Component&);
    };
    std::vector<Reports> reports;
    std::vector<std::pair<std::string, FieldReader>> fields;  // in the order bound

    const FieldReader* field(std::string_view fieldName) const {
        for (const auto& [n, read] : fields)
            if (n == fieldName) return &read;
        return nullptr;
    }
    const Handler* handler(OpId id) const {
        const OpId at = id - handlerBase;  // below the base wraps round to out of range
        if (at >= handlers.size() || !handlers[at]) return nullptr;
        return &handlers[at];
    }
    void* reportsAs(OpId name, Component& c) const {
        for (const Reports& r : reports)
            if (r.name == name) return r.as(c);
        return nullptr;
    }
};

// Handed to a component type's bind(): add("name", &Self::operation).
template <class Self>
class Ops {
  public:
    Ops(OpNames& names, TypeInfo& info) : names_(names), info_(info) {}

    void add(std::string_view name, void (Self::*fn)()) {
        // As a member of Component (the member pointer carries the step from Component to Self).
        put(name, Handler::forPlain(static_cast<Handler::Plain>(fn)));
    }
    // An argument of another kind (the numeric kinds convert among themselves) is refused with
    // a log line, and the operation does not run.
    template <class P>
    void add(std::string_view name, void (Self::*fn)(P)) {
        put(name, Handler::forMember(&callWith<P>, fn));
    }
    // A lambda taking (Self&, const Arg&), for operations that read the argument themselves.
    void addRaw(std::string_view name, std::function<void(Self&, const Arg&)> fn) {
        auto kept = std::make_shared<const Raw>(std::move(fn));
        put(name, Handler::forCallable(&callRaw, *kept));
        info_.callables.push_back(std::move(kept));
    }

    // A field readable by name: a member (numbers, enums, flags, strings), a const getter, or a
    // lambda taking (const Self&) and returning a FieldValue.
    template <class F>
    void field(std::string_view name, F Self::*member) {
        putField(name, [member](const Component& c) {
            return fieldValue(static_cast<const Self&>(c).*member);
        });
    }
    template <class F>
    void field(std::string_view name, F (Self::*getter)() const) {
        putField(name, [getter](const Component& c) {
            return fieldValue((static_cast<const Self&>(c).*getter)());
        });
    }
    void field(std::string_view name, std::function<FieldValue(const Self&)> read) {
        putField(name, [read = std::move(read)](const Component& c) {
            return read(static_cast<const Self&>(c));
        });
    }

  private:
    using Raw = std::function<void(Self&, const Arg&)>;
    template <class P>
    static void callWith(const Handler& h, Component& c, OpId op, const Arg* a) {
        using V = std::decay_t<P>;
        const Arg& arg = a ? *a : kNoArg;
        if (auto v = arg.as<V>()) {
            (static_cast<Self&>(c).*h.member<void (Self::*)(P)>())(*v);
        } else {
            refuseArgument(c, op, parameterKind<V>(), arg);
        }
    }
    static void callRaw(const Handler& h, Component& c, OpId, const Arg* a) {
        h.callable<Raw>()(static_cast<Self&>(c), a ? *a : kNoArg);
    }
    template <class F>
    static FieldValue fieldValue(const F& v) {
        using V = std::decay_t<F>;
        if constexpr (std::is_same_v<V, bool>) {
            return v;
        } else if constexpr (std::is_enum_v<V>) {
            return static_cast<double>(static_cast<std::underlying_type_t<V>>(v));
        } else if constexpr (std::is_arithmetic_v<V>) {
            return static_cast<double>(v);
        } else {
            static_assert(std::is_convertible_v<const V&, std::string>,
                          "a field reads as a number, an enum, a flag or a text");
            return std::string(v);
        }
    }
    void putField(std::string_view name, FieldReader read) {
        for (auto& [n, r] : info_.fields)
            if (n == name) {
                r = std::move(read);
                return;
            }
        info_.fields.emplace_back(std::string(name), std::move(read));
    }
    void put(std::string_view name, Handler h) {
        const OpId id = names_.intern(name);
        auto& table = info_.handlers;
        if (table.empty()) {
            info_.handlerBase = id;
        } else if (id < info_.handlerBase) {
            table.insert(table.begin(), info_.handlerBase - id, Handler{});
            info_.handlerBase = id;
        }
        const OpId at = id - info_.handlerBase;
        if (table.size() <= at) table.resize(at + 1);
        table[at] = std::move(h);
    }
    OpNames& names_;
    TypeInfo& info_;
};

}  // namespace aisle
