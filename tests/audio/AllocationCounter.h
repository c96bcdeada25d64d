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
