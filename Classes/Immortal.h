#pragma once

#include <new>
#include <utility>

// Storage for a process-wide singleton that is built on first use and never destroyed: the host may end the
// process while its other threads still call in, so no singleton may run its destructor at exit.
template <class T> class Immortal {
public:
    template <class... Args> explicit Immortal(Args&&... args) {
        ::new (storage_) T(std::forward<Args>(args)...);
    }
    Immortal(const Immortal&) = delete;
    Immortal& operator=(const Immortal&) = delete;

    T& get() { return *std::launder(reinterpret_cast<T*>(storage_)); }

private:
    alignas(T) unsigned char storage_[sizeof(T)];
};
