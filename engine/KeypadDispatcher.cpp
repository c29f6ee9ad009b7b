/*
 * Delivers keys to handlers that may themselves add or remove handlers. remove only marks an entry
 * while a dispatch runs, and the outermost dispatch erases the marked ones, so the indices of
 * nested loops are not shifted.
 */
#include "engine/KeypadDispatcher.h"

#include <algorithm>

namespace engine {

KeypadHandlerId KeypadDispatcher::add(std::function<void()> back, std::function<void()> menu) {
    KeypadHandlerId id = nextId_++;
    handlers_.push_back({id, std::move(back), std::move(menu)});
    return id;
}

void KeypadDispatcher::remove(KeypadHandlerId id) {
    for (auto& h : handlers_)
        if (h.id == id)
            h.removed = true;
    if (dispatching_ == 0)
        std::erase_if(handlers_, [](const Entry& e) { return e.removed; });
}

void KeypadDispatcher::dispatch(Key key) {
    ++dispatching_;
    // The count taken here shuts out handlers added during the loop; the second bound covers
    // removeAll, which empties the vector at once.
    std::size_t n = handlers_.size();
    for (std::size_t i = 0; i < n && i < handlers_.size(); ++i) {
        if (handlers_[i].removed)
            continue;
        // Copy: the handler may add entries and so move the vector.
        auto fn = key == Key::Back ? handlers_[i].back : handlers_[i].menu;
        if (fn)
            fn();
    }
    --dispatching_;
    if (dispatching_ == 0)
        std::erase_if(handlers_, [](const Entry& e) { return e.removed; });
}

std::size_t KeypadDispatcher::size() const {
    return std::size_t(
        std::count_if(handlers_.begin(), handlers_.end(), [](const Entry& e) { return !e.removed; }));
}

} // namespace engine
