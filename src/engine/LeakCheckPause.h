#pragma once
// Pauses the leak checker for its lifetime: Mesa keeps allocations of its own until exit, which are not this
// program's leaks. Does nothing without AddressSanitizer.

#if defined(__SANITIZE_ADDRESS__)
#define QUELMIR_HAS_LSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUELMIR_HAS_LSAN 1
#endif
#endif
#ifdef QUELMIR_HAS_LSAN
#include <sanitizer/lsan_interface.h>
#endif

struct LeakCheckPause {
#ifdef QUELMIR_HAS_LSAN
    LeakCheckPause() {
        __lsan_disable();
    }
    ~LeakCheckPause() {
        __lsan_enable();
    }
#endif
};
