#pragma once
// An allocator for the network's lists that reserve a fixed room once (base/ExitSafePool.h serves the objects
// themselves).

#include "base/ExitSafePool.h"

#include <cstddef>
#include <new>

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
            return static_cast<T*>(ExitSafePool<Block>::Allocate(sizeof(Block)));
        }
        return static_cast<T*>(::operator new(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept {
        if (n == Room) {
            ExitSafePool<Block>::Deallocate(p, sizeof(Block));
        } else {
            ::operator delete(p);
        }
    }

    template <typename U> bool operator==(const LinkRoomAllocator<U, Room>&) const noexcept { return true; }
    // The pool of this room's blocks (its counts are what tests read).
    static const FixedBlockPool& Pool() { return ExitSafePool<Block>::Pool(); }

private:
    struct Block {
        alignas(T) unsigned char bytes[Room * sizeof(T)];
    };
};
