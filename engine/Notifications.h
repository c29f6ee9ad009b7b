// Named notifications (e.g. "event_come_to_foreground" after the drawing context was rebuilt).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

class NotificationCenter {
public:
    using Observer = std::function<void(const std::string& name)>;
    void addObserver(const std::string& name, const void* owner, Observer fn);
    void removeObserver(const std::string& name, const void* owner);
    void removeAllObservers(const void* owner);
    // Observers added while posting are called from the next post.
    void post(const std::string& name);

private:
    struct Entry {
        std::string name;
        const void* owner;
        Observer fn;
        bool removed = false;
    };
    std::vector<Entry> entries_;
    int posting_ = 0;
};

} // namespace engine
