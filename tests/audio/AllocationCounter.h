#pragma once
// Counts heap allocations made by the calling thread while a CountAllocations object is alive, through the
// test program's replacement of the global operator new.

#include <cstddef>

class CountAllocations {
public:
    CountAllocations();
    ~CountAllocations();
    CountAllocations(const CountAllocations&) = delete;
    CountAllocations& operator=(const CountAllocations&) = delete;

    std::size_t Count() const;

private:
    std::size_t start;
    bool wasCounting;
};

// Calls `hook(context)` at every heap allocation the calling thread makes while it is alive (not for allocations
// the hook itself makes). The hook must not throw.
class OnAllocation {
public:
    OnAllocation(void (*hook)(void*), void* context);
    ~OnAllocation();
    OnAllocation(const OnAllocation&) = delete;
    OnAllocation& operator=(const OnAllocation&) = delete;
};
