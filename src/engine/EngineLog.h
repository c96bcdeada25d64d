#pragma once
// The engine's log: information and warning lines. Where they go is the sink's business; the default writes
// information to stdout and warnings to stderr. Tests install a RecordingLog.

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

class ILogSink {
public:
    virtual ~ILogSink() = default;
    virtual void Info(std::string_view line) = 0;
    virtual void Warning(std::string_view line) = 0;
    // True when every line handed in is thrown away unread, so that callers may skip building it.
    virtual bool Discards() const { return false; }
};

class ConsoleLog final : public ILogSink {
public:
    void Info(std::string_view line) override;
    void Warning(std::string_view line) override;

private:
    std::mutex mutex;
};

class NullLog final : public ILogSink {
public:
    void Info(std::string_view) override {}
    void Warning(std::string_view) override {}
    bool Discards() const override { return true; }
};

// Keeps every line in order, for tests. Lines may arrive from the audio thread, hence the lock.
class RecordingLog final : public ILogSink {
public:
    struct Line {
        bool isWarning;
        std::string text;
    };

    void Info(std::string_view line) override;
    void Warning(std::string_view line) override;

    std::vector<Line> Lines() const;
    std::vector<std::string> Texts() const;
    bool Contains(std::string_view text) const;
    // Index of the first line equal to `text`, or -1.
    int IndexOf(std::string_view text) const;
    void Clear();

private:
    mutable std::mutex mutex;
    std::vector<Line> lines;
};
