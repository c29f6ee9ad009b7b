/*
 * Keeps observers in one list and calls those whose name matches, in the order they were added.
 * Removal only marks entries while a post is running; the outermost post erases them when it ends,
 * so indices stay valid.
 */
#include "engine/Notifications.h"

#include <algorithm>

namespace engine {

void NotificationCenter::addObserver(const std::string& name, const void* owner, Observer fn) {
    entries_.push_back({name, owner, std::move(fn)});
}

void NotificationCenter::removeObserver(const std::string& name, const void* owner) {
    for (auto& e : entries_)
        if (e.name == name && e.owner == owner)
            e.removed = true;
    if (posting_ == 0)
        std::erase_if(entries_, [](const Entry& e) { return e.removed; });
}

void NotificationCenter::removeAllObservers(const void* owner) {
    for (auto& e : entries_)
        if (e.owner == owner)
            e.removed = true;
    if (posting_ == 0)
        std::erase_if(entries_, [](const Entry& e) { return e.removed; });
}

void NotificationCenter::post(const std::string& name) {
    ++posting_;
    // Fixed up front, so observers added by a call-back wait.
    std::size_t n = entries_.size();
    for (std::size_t i = 0; i < n && i < entries_.size(); ++i) {
        if (entries_[i].removed || entries_[i].name != name)
            continue;
        // Copied because a call-back may add observers and reallocate entries_.
        auto fn = entries_[i].fn;
        if (fn)
            fn(name);
    }
    --posting_;
    if (posting_ == 0)
        std::erase_if(entries_, [](const Entry& e) { return e.removed; });
}

} // namespace engine
