#pragma once
// One process-wide pool of blocks of sizeof(T) for the network's many small objects of one type (links and their
// stops: a resumed game makes some three hundred of them, and the game it replaces frees as many), so that each
// is not a heap trip of its own. An object keeps its address until it is deleted, as from the heap.
//
// The pool is made on first use and destroyed at exit. An object deleted after that (by something destroyed later)
// is left where it is: its chunk was kept for the leak checker since it was still live. One made after that comes
// from the heap and is left there when deleted. An object of another size (a class derived from T) always takes
// the heap. Main thread only, like the network.

#include "base/FixedBlockPool.h"

#include <cstddef>
#include <new>

template <typename T> class LinkStorage {
public:
    static void* Allocate(std::size_t size) {
        return size != sizeof(T) || destroyed ? ::operator new(size) : Storage().pool.Allocate();
    }
    static void Deallocate(void* p, std::size_t size) noexcept {
        if (!p) {
            return;
        }
        if (size != sizeof(T)) {
            ::operator delete(p, size);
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
    static inline bool destroyed = false;
};
