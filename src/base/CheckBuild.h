#pragma once
// Whether this build checks the game's fast paths against the plain computations they stand for: debug builds
// and sanitizer builds do (so that every test run under the `test` preset checks them), release builds do not.
// A failed check writes one line to the error stream and stops the program: it is a fault in the game's
// bookkeeping, never in outside data.

#if !defined(NDEBUG) || defined(__SANITIZE_ADDRESS__)
#define QUELMIR_CHECK_FAST_PATHS true
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUELMIR_CHECK_FAST_PATHS true
#endif
#endif
#ifndef QUELMIR_CHECK_FAST_PATHS
#define QUELMIR_CHECK_FAST_PATHS false
#endif

inline constexpr bool CheckFastPaths = QUELMIR_CHECK_FAST_PATHS;
