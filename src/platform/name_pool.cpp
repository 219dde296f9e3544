/*
 * Counts the users of each non-empty text, so take() and drop() must be paired: the first take
 * makes the entry, the last drop frees it.
 */
#include "platform/name_pool.h"

namespace aisle {

const NamePool::Entry* NamePool::take(std::string_view text) {
    if (text.empty()) return &empty_;
    if (last_ && last_->text == text) {
        ++last_->users;
        return last_;
    }
    auto it = byText_.find(text);
    if (it == byText_.end()) {
        auto entry = std::make_unique<Entry>();
        entry->text = std::string(text);
        // The key views the heap entry's own string, which stays put when the unique_ptr moves.
        const std::string_view key = entry->text;
        it = byText_.emplace(key, std::move(entry)).first;
    }
    last_ = it->second.get();
    ++last_->users;
    return last_;
}

void NamePool::drop(const Entry* entry) {
    if (!entry || entry == &empty_) return;
    Entry* e = const_cast<Entry*>(entry);
    if (--e->users > 0) return;
    if (e == last_) last_ = nullptr;
    byText_.erase(std::string_view(e->text));
}

}  // namespace aisle
