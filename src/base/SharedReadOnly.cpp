/*
 * Keeps one process-wide count of live Hold objects, so holds nest and overlap across threads, and
 * AssertWritable faults a change while the count is above zero.
 */
#include "base/SharedReadOnly.h"

#include "base/Debug.h"

#include <atomic>

namespace {
std::atomic<int> holders{0};
} // namespace

namespace SharedReadOnly {

Hold::Hold() {
    holders.fetch_add(1, std::memory_order_acq_rel);
}

Hold::~Hold() {
    holders.fetch_sub(1, std::memory_order_acq_rel);
}

bool IsHeld() {
    return holders.load(std::memory_order_acquire) > 0;
}

void AssertWritable(const char* what) {
    if constexpr (CheckFastPaths) {
        Veldra::Debug::Assert(!IsHeld(), "{0} is changed while games on other threads read it", what);
    }
}

} // namespace SharedReadOnly
