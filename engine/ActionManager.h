// Runs every action of every node, in the order the actions were started.
#pragma once

#include "engine/Action.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class ActionManager {
public:
    // A paused action keeps its state and does not advance (its node is not running).
    void add(std::shared_ptr<Action> action, Node* target, bool paused);
    void remove(Action* action);
    // Stops (stop() is called) and removes every action of the node.
    void removeAllFromTarget(Node* target);
    // Drops the node's actions without calling stop() (the node is being destroyed).
    void forgetTarget(const Node* target);
    void removeByTag(int tag, Node* target);
    Action* getByTag(int tag, const Node* target) const;
    std::size_t countForTarget(const Node* target) const;
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    void removeAll();
    std::size_t size() const;

    // Steps every running, unpaused action by dt; actions started meanwhile begin on the next frame.
    void update(float dt);

private:
    struct Entry {
        std::shared_ptr<Action> action;
        Node* target;
        bool paused;
        bool removed;
    };
    void compact();
    std::vector<Entry> entries_;
    int updating_ = 0;
    bool dirty_ = false;
};

} // namespace engine
