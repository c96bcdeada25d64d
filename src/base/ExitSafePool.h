#pragma once
// The one process-wide pool of blocks of sizeof(T) for objects of type T (passengers, track pieces, links and
// their stops and joints: thousands of each come and go when a game is resumed), so that each is not a heap
// trip of its own. An object keeps its address until it is deleted, as from the heap.
//
// The pool is made on first use and destroyed at exit. An object deleted after that (by something destroyed
// later) is left where it is: its chunk was kept for the leak checker since it was still live. One made after
// that comes from the heap and is left there when deleted. Any other size (a class derived from T) always takes
// the heap, and is handed back with its size. Main thread only, like the objects it serves.

#include "base/FixedBlockPool.h"

#include <cstddef>
#include <new>

template <typename T> class ExitSafePool {
public:
    static void* Allocate(std::size_t size = sizeof(T)) {
        return size != sizeof(T) || destroyed ? ::operator new(size) : Storage().pool.Allocate();
    }
    static void Deallocate(void* p, std::size_t size = sizeof(T)) noexcept {
        if (!p) {
            return;
        }
        if (size != sizeof(T)) {
            ::operator delete(p);
        } else if (!destroyed) {
            Storage().pool.Deallocate(p);
        }
    }

    // The pool itself (its counts are what tests read).
    static const FixedBlockPool& Pool() { return Storage().pool; }

private:
    static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "the fallback to the heap assumes plain alignment");
    struct Holder {
        FixedBlockPool pool{sizeof(T), alignof(T)};
        ~Holder() { destroyed = true; }
    };
    static Holder& Storage() {
        static Holder holder;
        return holder;
    }
    // Trivially destructible, so it can still be read once the holder is gone.
    static inline bool destroyed = false;
};
