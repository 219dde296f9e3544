/*
 * Turns a selector string into one scene object, or null. A "tag:" or "component:" prefix leads to
 * a scan of the engine's objects; other text is split at slashes and matched name by name down
 * from the scene roots.
 */
#include "app/selector.h"

#include <vector>

#include "platform/engine.h"

namespace aisle::app {

namespace {

std::vector<std::string_view> split(std::string_view path) {
    std::vector<std::string_view> parts;
    while (!path.empty()) {
        std::size_t slash = path.find('/');
        parts.push_back(path.substr(0, slash));
        if (slash == std::string_view::npos) break;
        // A trailing slash leaves the path empty and ends the loop: "A/B/" gives A and B, while
        // "A//B" gives an empty middle name.
        path.remove_prefix(slash + 1);
    }
    return parts;
}

SceneObject* match(SceneObject& o, const std::vector<std::string_view>& parts, std::size_t i,
                   bool includeInactive) {
    if (!includeInactive && !o.activeInHierarchy()) return nullptr;
    if (parts[i] != "*" && parts[i] != o.name()) return nullptr;
    if (i + 1 == parts.size()) return &o;
    // Siblings may share a name, so a dead end under one child moves on to the next.
    for (SceneObject* c : o.children())
        if (SceneObject* hit = match(*c, parts, i + 1, includeInactive)) return hit;
    return nullptr;
}

}  // namespace

SceneObject* resolveSelector(Engine& engine, std::string_view selector, bool includeInactive) {
    SceneObject* found = nullptr;
    auto visit = [&](auto pred) {
        engine.forEachObject([&](SceneObject& o) {
            // The scan goes on after a hit; testing found keeps the first match.
            if (!found && (includeInactive || o.activeInHierarchy()) && pred(o)) found = &o;
        });
        return found;
    };
    if (selector.starts_with("tag:")) {
        std::string_view tag = selector.substr(4);
        return visit([&](SceneObject& o) { return o.tag() == tag; });
    }
    if (selector.starts_with("component:")) {
        std::string_view name = selector.substr(10);
        return visit([&](SceneObject& o) { return o.component(name) != nullptr; });
    }
    auto parts = split(selector);
    if (parts.empty()) return nullptr;
    return engine.forEachRoot([&](SceneObject& r) { return match(r, parts, 0, includeInactive); });
}

}  // namespace aisle::app
