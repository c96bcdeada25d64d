/*
 * Writes log lines to the console or keeps them in memory. Each sink holds its own mutex for a
 * whole call, so lines from several threads never interleave within one sink.
 */
#include "engine/EngineLog.h"

#include <cstdio>

void ConsoleLog::Info(std::string_view line) {
    std::lock_guard<std::mutex> lock(mutex);
    // A string_view need not end in a null, so the length is passed explicitly.
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void ConsoleLog::Warning(std::string_view line) {
    std::lock_guard<std::mutex> lock(mutex);
    std::fputs("WARNING: ", stderr);
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

void RecordingLog::Info(std::string_view line) {
    std::lock_guard<std::mutex> lock(mutex);
    lines.push_back({false, std::string(line)});
}

void RecordingLog::Warning(std::string_view line) {
    std::lock_guard<std::mutex> lock(mutex);
    lines.push_back({true, std::string(line)});
}

// Returns a copy, which stays valid while other threads go on logging.
std::vector<RecordingLog::Line> RecordingLog::Lines() const {
    std::lock_guard<std::mutex> lock(mutex);
    return lines;
}

std::vector<std::string> RecordingLog::Texts() const {
    std::lock_guard<std::mutex> lock(mutex);
    std::vector<std::string> out;
    out.reserve(lines.size());
    for (const auto& l : lines) {
        out.push_back(l.text);
    }
    return out;
}

bool RecordingLog::Contains(std::string_view text) const {
    // Takes no lock itself: IndexOf locks the mutex, which is not recursive. Only a whole line
    // matches, so "load" does not find "loaded".
    return IndexOf(text) >= 0;
}

int RecordingLog::IndexOf(std::string_view text) const {
    std::lock_guard<std::mutex> lock(mutex);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].text == text) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void RecordingLog::Clear() {
    std::lock_guard<std::mutex> lock(mutex);
    lines.clear();
}
