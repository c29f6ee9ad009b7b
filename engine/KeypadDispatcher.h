// Back and menu keys, delivered to every registered handler in registration order.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace engine {

using KeypadHandlerId = std::uint64_t;

enum class Key { Back, Menu };

class KeypadDispatcher {
public:
    KeypadHandlerId add(std::function<void()> back, std::function<void()> menu);
    void remove(KeypadHandlerId id);
    void removeAll() { handlers_.clear(); }
    // Handlers added during a dispatch are not called for that key; removed ones are not called again.
    void dispatch(Key key);
    std::size_t size() const;

private:
    struct Entry {
        KeypadHandlerId id;
        std::function<void()> back, menu;
        bool removed = false;
    };
    std::vector<Entry> handlers_;
    KeypadHandlerId nextId_ = 1;
    int dispatching_ = 0;
};

} // namespace engine
