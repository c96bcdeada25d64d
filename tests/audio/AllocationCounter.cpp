/*
 * Replaces the global operator new and delete so that one thread's heap allocations can be counted
 * or watched. The forms of new end in Allocate or AllocateAligned, which report to Noted before
 * they take memory. The two classes only change the thread-local state that Noted reads, so they
 * must be created and destroyed on the thread they observe.
 */
#include "audio/AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace {

thread_local bool counting = false;
thread_local std::size_t allocations = 0;
thread_local void (*allocationHook)(void*) = nullptr;
thread_local void* allocationHookContext = nullptr;
// Set while the hook runs, so that its own allocations do not call it again without end; they are
// still counted.
thread_local bool inHook = false;

void Noted() {
    if (counting) {
        ++allocations;
    }
    if (allocationHook && !inHook) {
        inHook = true;
        allocationHook(allocationHookContext);
        inHook = false;
    }
}

void* Allocate(std::size_t size) {
    Noted();
    // malloc(0) may return null, which would look like a failure, so an empty request takes one
    // byte.
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}

void* AllocateAligned(std::size_t size, std::align_val_t align) {
    Noted();
    auto a = static_cast<std::size_t>(align);
    // aligned_alloc gets a multiple of the alignment: 20 bytes at 16 become 32.
    std::size_t rounded = (size + a - 1) / a * a;
    if (void* p = std::aligned_alloc(a, rounded == 0 ? a : rounded)) {
        return p;
    }
    throw std::bad_alloc();
}

} // namespace

// The counter is not reset; keeping its starting value lets these objects nest.
CountAllocations::CountAllocations() : start(allocations), wasCounting(counting) {
    counting = true;
}

CountAllocations::~CountAllocations() {
    counting = wasCounting;
}

std::size_t CountAllocations::Count() const {
    return allocations - start;
}

OnAllocation::OnAllocation(void (*hook)(void*), void* context) {
    allocationHook = hook;
    allocationHookContext = context;
}

OnAllocation::~OnAllocation() {
    allocationHook = nullptr;
    allocationHookContext = nullptr;
}

void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new(std::size_t size, std::align_val_t align) {
    return AllocateAligned(size, align);
}
void* operator new[](std::size_t size, std::align_val_t align) {
    return AllocateAligned(size, align);
}
void operator delete(void* p) noexcept {
    // free takes back memory from both malloc and aligned_alloc, so the delete forms are alike.
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
