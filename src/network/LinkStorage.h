#pragma once
// One process-wide pool of blocks of sizeof(T) for the network's many small objects of one type (track pieces,
// links and their stops: a resumed game makes some seven hundred pieces and three hundred links, and the game it
// replaces frees as many), so that each is not a heap trip of its own. An object keeps its address until it is deleted, as from the heap.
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
    static inline bool destroyed = false;
};

// An allocator for a list that reserves `Room` elements once and rarely grows past them (the trains and cars on a
// link): the reserved room comes from a pool of blocks of exactly that size, anything else from the heap. The
// list hands back each block with the size it asked for, so the two never mix.
template <typename T, std::size_t Room> class LinkRoomAllocator {
public:
    using value_type = T;
    template <typename U> struct rebind { using other = LinkRoomAllocator<U, Room>; };

    LinkRoomAllocator() noexcept = default;
    template <typename U> LinkRoomAllocator(const LinkRoomAllocator<U, Room>&) noexcept {}

    T* allocate(std::size_t n) {
        if (n == Room) {
            return static_cast<T*>(LinkStorage<Block>::Allocate(sizeof(Block)));
        }
        return static_cast<T*>(::operator new(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept {
        if (n == Room) {
            LinkStorage<Block>::Deallocate(p, sizeof(Block));
        } else {
            ::operator delete(p);
        }
    }

    template <typename U> bool operator==(const LinkRoomAllocator<U, Room>&) const noexcept { return true; }
    // The pool of this room's blocks (its counts are what tests read).
    static const FixedBlockPool& Pool() { return LinkStorage<Block>::Pool(); }

private:
    struct Block {
        alignas(T) unsigned char bytes[Room * sizeof(T)];
    };
};
