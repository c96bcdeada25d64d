#pragma once
// Small helpers shared by the tests.

#include "engine/Engine.h"

#include <memory>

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
