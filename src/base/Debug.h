#pragma once
// The game's log front end over the engine log. Messages are composite formats ("{0}", "{1:N2}") with their
// arguments; a message without arguments is written unchanged, braces and all. Logging never throws. While the
// installed log discards its lines (a NullLog) nothing is formatted, so that logging costs no allocation there.

#include "base/Format.h"
#include "engine/EnumTable.h"

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Veldra {

class Debug {
public:
    enum class LogType : int { Generic = 0, Audio = 1, Train = 2, Line = 3 };

    template <typename... A> static void Log(std::string_view message, const A&... args) {
        if (!IsWriting()) {
            return; // before the arguments are converted: an enumeration's name is copied
        }
        if constexpr (sizeof...(A) == 0) {
            WriteInfo(message);
        } else {
            const FormatArg list[] = {FormatArg(args)...};
            LogFormatted(message, list, sizeof...(A));
        }
    }
    template <typename... A> static void Log(LogType type, std::string_view message, const A&... args) {
        if (type == LogType::Generic) {
            Log(message, args...);
        }
    }
    template <typename... A> static void LogWarning(std::string_view message, const A&... args) {
        if (!IsWriting()) {
            return;
        }
        if constexpr (sizeof...(A) == 0) {
            WriteWarning(message);
        } else {
            const FormatArg list[] = {FormatArg(args)...};
            LogWarningFormatted(message, list, sizeof...(A));
        }
    }

    // A failed assertion writes its line and then the stack trace. Building a trace takes far longer than the
    // check, so a call site that fails again (a reader meeting the same fault in every record of a file) writes
    // RepeatedTrace as its second line instead of the whole trace again. Sites are told apart by the call's
    // return address, or by the message text's address for the form with a message.
    static void Assert(bool condition);
    template <typename... A> static void Assert(bool condition, std::string_view message, const A&... args) {
        if (!condition && IsWriting()) {
            Log(message, args...);
            WriteAssertTrace(message.data(), false);
        }
    }
    static constexpr std::string_view RepeatedTrace = "(stack trace as at this assertion's first failure)";

    // False while the installed log discards every line; a site failing then is not remembered, so that its
    // first failure into a real log still carries the whole trace.
    static bool IsWriting();

    static void StartLogBlock(LogType) {}
    template <typename... A> static void StartLogBlock(LogType, std::string_view, const A&...) {}
    static void EndLogBlock(LogType) {}
    static void FlushLogs() {}
    static const char* RemoteId() { return nullptr; }

    // The call stack as text, one frame a line (as far as the platform can tell).
    static std::string StackTrace();

    struct AuditTrailEvent;
    class AuditTrail;
    class StorageAuditTrail;

private:
    // Writes the second line of a failed assertion at `site`: the stack trace, or RepeatedTrace.
    static void WriteAssertTrace(const void* site, bool warning);
    static void WriteInfo(std::string_view line);
    static void WriteWarning(std::string_view line);
    static void LogFormatted(std::string_view message, const FormatArg* args, std::size_t count);
    static void LogWarningFormatted(std::string_view message, const FormatArg* args, std::size_t count);
};

// One recorded event of an audit trail.
struct Debug::AuditTrailEvent {
    int Id = 0;
    std::chrono::system_clock::time_point Timestamp;
    std::string Name;
    AuditTrailEvent* Parent = nullptr; // owned by the trail

    const std::map<std::string, std::string>& Metadata() const { return metadata; }
    const std::vector<AuditTrailEvent*>& Children() const { return children; }
    void AddChild(AuditTrailEvent* child) {
        child->Parent = this;
        children.push_back(child);
    }

private:
    friend class AuditTrail;
    std::map<std::string, std::string> metadata;
    std::vector<AuditTrailEvent*> children;
};

// A tree of named, time-stamped events with string metadata, exported as JSON.
class Debug::AuditTrail {
public:
    using PopulateMetadata = std::function<void(std::map<std::string, std::string>&)>;

    // The handle of one open event; closing it (or destroying it) closes the event once.
    class EventBlock {
    public:
        EventBlock() = default;
        EventBlock(AuditTrail* trail, AuditTrailEvent* event) : auditTrail(trail), openEvent(event), hasClosed(false) {}
        void Close();
        void Dispose() { Close(); }
        bool HasClosed() const { return hasClosed; }

    private:
        AuditTrail* auditTrail = nullptr;
        AuditTrailEvent* openEvent = nullptr;
        bool hasClosed = true;
    };

    AuditTrail();
    virtual ~AuditTrail() = default;

    bool IsRecordingEvents = false;

    void RecordEvent(const std::string& name, const PopulateMetadata& populate = nullptr);
    // While not recording: the one shared, already closed block.
    std::shared_ptr<EventBlock> OpenEvent(const std::string& name, const PopulateMetadata& populate = nullptr);
    std::string ToJson() const;

    const std::vector<AuditTrailEvent*>& RootEvents() const { return rootEvents; }
    std::size_t EventCount() const { return allEvents.size(); }

    static int NextId; // shared by every trail, from 1

private:
    AuditTrailEvent* CreateEvent(const std::string& name, const PopulateMetadata& populate);

    std::vector<AuditTrailEvent*> openEvents; // innermost last
    std::vector<AuditTrailEvent*> rootEvents;
    std::vector<std::unique_ptr<AuditTrailEvent>> allEvents;
    std::shared_ptr<EventBlock> emptyEventBlock;
};

class Debug::StorageAuditTrail : public Debug::AuditTrail {
public:
    static StorageAuditTrail& Instance();
};

} // namespace Veldra

template <> struct EnumInfo<Veldra::Debug::LogType> {
    static constexpr bool isFlags = false;
    static constexpr EnumEntry<Veldra::Debug::LogType> entries[] = {{Veldra::Debug::LogType::Generic, "Generic"},
                                                                    {Veldra::Debug::LogType::Audio, "Audio"},
                                                                    {Veldra::Debug::LogType::Train, "Train"},
                                                                    {Veldra::Debug::LogType::Line, "Line"}};
};
