#pragma once
// The framework's object inspector, kept at its least: watching does nothing in this build.

#include <string>

class KQWatcher {
public:
    template <typename T> static void Watch(const T&) {}
    template <typename T> static void Watch(const T&, bool /*shouldShowNonPublic*/) {}
    template <typename T>
    static void Watch(const T&, bool /*shouldShowNonPublic*/, const std::string& /*targetName*/) {}
};

// The inspector's scene component; it has no behaviour.
class KQWatcherLink {};
