#pragma once
// Small helpers shared by the tests.

#include "engine/Engine.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The repository's root folder (authored assets, tools).
std::filesystem::path TestSourceRoot();

// Records the engine log for the lifetime of the object, then puts the quiet log back.
class LogCapture {
public:
    LogCapture() : log(std::make_shared<RecordingLog>()), previous(nullptr) { Engine::Get().SetLog(log); }
    ~LogCapture() { Engine::Get().SetLog(std::make_shared<NullLog>()); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    RecordingLog& operator*() { return *log; }
    RecordingLog* operator->() { return log.get(); }

private:
    std::shared_ptr<RecordingLog> log;
    std::shared_ptr<ILogSink> previous;
};

// The game's global state as named texts, one per value a test may change and must put back: constants, the
// framework's class-wide values, the locale database, user-made content in the databases, running tweens, the
// profile's settings, the engine's log, screen, resource root and data folder, the process locale. Built-in content
// that a database loads once and only reads afterwards (themes, cities, scenarios) is a cache and not listed.
std::vector<std::pair<std::string, std::string>> DescribeGlobalState();

// Saves the global state DescribeGlobalState lists and puts it back when destroyed, also when the test failed
// an assertion: a member of a fixture (declared before what it guards) or a local at the top of a test.
// Databases that were empty get emptied again.
class GlobalStateGuard {
public:
    GlobalStateGuard();
    ~GlobalStateGuard();
    GlobalStateGuard(const GlobalStateGuard&) = delete;
    GlobalStateGuard& operator=(const GlobalStateGuard&) = delete;

private:
    struct Saved;
    std::unique_ptr<Saved> saved;
};

// Puts an environment variable back as it was when the object goes; given a value, sets it (or unsets it, given
// null) for the object's lifetime.
class ScopedEnvironment {
public:
    explicit ScopedEnvironment(std::string variable) : name(std::move(variable)) {
        if (const char* old = std::getenv(name.c_str())) {
            previous = old;
        }
    }
    ScopedEnvironment(std::string variable, const char* value) : ScopedEnvironment(std::move(variable)) {
        if (value != nullptr) {
            ::setenv(name.c_str(), value, 1);
        } else {
            ::unsetenv(name.c_str());
        }
    }
    ~ScopedEnvironment() {
        if (previous) {
            ::setenv(name.c_str(), previous->c_str(), 1);
        } else {
            ::unsetenv(name.c_str());
        }
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::string name;
    std::optional<std::string> previous;
};

// Steps the engine's frame counter for a test and puts it back when destroyed.
class FrameScope {
public:
    FrameScope() : saved(Engine::Get().Time()) {}
    ~FrameScope() { Engine::Get().Time() = saved; }
    FrameScope(const FrameScope&) = delete;
    FrameScope& operator=(const FrameScope&) = delete;
    void Next() { Engine::Get().Time().SetFrameCount(Engine::Get().Time().FrameCount() + 1); }

private:
    EngineTime saved;
};
