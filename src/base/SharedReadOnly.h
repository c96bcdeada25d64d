#pragma once
// What the process loads once and every game then only reads, from whichever thread it plays on: the content
// databases (themes, cities, scenarios, trains), the passenger schedules of the station shapes and the loaded
// city definitions. A game played off the main thread (the headless player on a thread of its own) holds the
// share for as long as it lives; while any game holds it, a mutator of those things is a fault (a reload under a
// reader on another thread), asserted in debug and sanitizer builds. Loading before the first hold and after the
// last is as it always was.
//
// Cost: a hold is one atomic count; a mutator's check is one atomic read, and none in release builds.

#include "base/CheckBuild.h"

namespace SharedReadOnly {

// Counts a reader for its lifetime; holds nest and may be taken on any thread.
class Hold {
public:
    Hold();
    ~Hold();
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
};

// Whether any reader holds the share now.
bool IsHeld();

// Called first by every mutator of a shared read-only thing: asserts (debug and sanitizer builds) that no reader
// holds the share, naming `what` changed.
void AssertWritable(const char* what);

} // namespace SharedReadOnly
