#pragma once
// The one process-wide pool of blocks of sizeof(T) for objects of type T (passengers, track pieces, links and
// their stops and joints: thousands of each come and go when a game is resumed), so that each is not a heap
// trip of its own. An object keeps its address until it is deleted, as from the heap.
//
// The pool is made on first use and destroyed at exit. An object deleted after that (by something destroyed
// later) is left where it is: its chunk was kept for the leak checker since it was still live. One made after
// that comes from the heap and is left there when deleted. Any other size (a class derived from T) always takes
// the heap, and is handed back with its size. Any thread may use it (the block pool takes its lock), so games
// on two threads share the pools.

#include "base/FixedBlockPool.h"

#include <bit>
#include <cstddef>
#include <new>
#include <utility>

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

// An allocator for the lists of many small objects that each reserve a room of their own once (a station's queue
// and its lists of coming spawns, a car's seats, a link's pieces): a room of up to `MaxPooled` elements comes from
// the process-wide pool of blocks of its size rounded up to a power of two (ExitSafePool, shared by every list
// whose block has that many bytes), a bigger one from the heap. The list hands back each block with the room it
// asked for, so a block goes back to the pool it came from. Growth and capacities are the list's own, as with
// the standard allocator.
// A block of RoomPoolAllocator: one type (and so one pool) per size, whatever the list's element type.
template <std::size_t Bytes> struct PooledRoomBlock {
    alignas(__STDCPP_DEFAULT_NEW_ALIGNMENT__) unsigned char bytes[Bytes];
};

template <typename T, std::size_t MaxPooled> class RoomPoolAllocator {
public:
    using value_type = T;
    template <typename U> struct rebind { using other = RoomPoolAllocator<U, MaxPooled>; };

    RoomPoolAllocator() noexcept = default;
    template <typename U> RoomPoolAllocator(const RoomPoolAllocator<U, MaxPooled>&) noexcept {}

    T* allocate(std::size_t n) {
        if (n == 0 || n > MaxPooled) {
            return static_cast<T*>(::operator new(n * sizeof(T)));
        }
        return static_cast<T*>(Allocate(ClassOf(n), std::make_index_sequence<Classes>()));
    }
    void deallocate(T* p, std::size_t n) noexcept {
        if (n == 0 || n > MaxPooled) {
            ::operator delete(p);
            return;
        }
        Deallocate(p, ClassOf(n), std::make_index_sequence<Classes>());
    }

    template <typename U> bool operator==(const RoomPoolAllocator<U, MaxPooled>&) const noexcept { return true; }

    // The pool that serves a room of `n` elements (1 .. MaxPooled; its counts are what tests read).
    static const FixedBlockPool& PoolFor(std::size_t n) {
        const FixedBlockPool* pool = nullptr;
        PoolOf(ClassOf(n), pool, std::make_index_sequence<Classes>());
        return *pool;
    }

private:
    static_assert(MaxPooled >= 1 && std::has_single_bit(MaxPooled), "rooms are pooled up to a power of two");
    static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "pooled blocks have plain alignment");
    // Rooms of 1, 2, 4 .. MaxPooled elements.
    static constexpr std::size_t Classes = static_cast<std::size_t>(std::bit_width(MaxPooled));
    template <std::size_t K> using PoolOfClass = ExitSafePool<PooledRoomBlock<sizeof(T) << K>>;

    static std::size_t ClassOf(std::size_t n) { return static_cast<std::size_t>(std::bit_width(n - 1)); }
    template <std::size_t... K> static void* Allocate(std::size_t k, std::index_sequence<K...>) {
        void* p = nullptr;
        static_cast<void>(((k == K ? (p = PoolOfClass<K>::Allocate(), true) : false) || ...));
        return p;
    }
    template <std::size_t... K> static void Deallocate(void* p, std::size_t k, std::index_sequence<K...>) {
        static_cast<void>(((k == K ? (PoolOfClass<K>::Deallocate(p), true) : false) || ...));
    }
    template <std::size_t... K>
    static void PoolOf(std::size_t k, const FixedBlockPool*& pool, std::index_sequence<K...>) {
        static_cast<void>(((k == K ? (pool = &PoolOfClass<K>::Pool(), true) : false) || ...));
    }
};
