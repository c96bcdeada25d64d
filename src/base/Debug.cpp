/*
 * Sends log lines and failed assertions to the engine's log and keeps trees of timed events for
 * export as JSON. Formatted calls end in WriteInfo or WriteWarning; a failed assertion goes on to
 * WriteAssertTrace, which tells new call sites from repeated ones. An audit trail owns its events
 * through allEvents, while the root, open and child lists hold plain pointers into it.
 */
#include "base/Debug.h"

#include "engine/Engine.h"

#include <ctime>
#include <execinfo.h>
#include <mutex>
#include <nlohmann/json.hpp>
#include <unordered_set>

namespace Veldra {

bool Debug::IsWriting() {
    return !Engine::Get().Log().Discards();
}

void Debug::WriteInfo(std::string_view line) {
    Engine::Get().Log().Info(line);
}

void Debug::WriteWarning(std::string_view line) {
    Engine::Get().Log().Warning(line);
}

namespace {

// The formatted line, or the fallback line naming the error: a log call never takes its caller down.
std::string FormatOrFallback(std::string_view message, const FormatArg* args, std::size_t count) {
    std::string line;
    std::string error;
    if (TryFormat(message, args, count, line, &error)) {
        return line;
    }
    return "Unable to log message! " + error;
}

} // namespace

void Debug::LogFormatted(std::string_view message, const FormatArg* args, std::size_t count) {
    WriteInfo(FormatOrFallback(message, args, count));
}

void Debug::LogWarningFormatted(std::string_view message, const FormatArg* args, std::size_t count) {
    WriteWarning(FormatOrFallback(message, args, count));
}

void Debug::Assert(bool condition) {
    if (!condition && IsWriting()) {
        WriteWarning("Assertion failed!");
        // The address this call returns to differs for each calling place. Inlined into its
        // caller, the function would see an outer address instead, so keep the body out of the
        // header.
        WriteAssertTrace(__builtin_return_address(0), true);
    }
}

void Debug::WriteAssertTrace(const void* site, bool warning) {
    // Sites whose trace has been written. Bounded: past the bound every new site gets its whole trace (correct,
    // only slower). Assertions may fail on the audio thread, hence the lock.
    static constexpr std::size_t MaxSites = 4096;
    static std::mutex lock;
    static std::unordered_set<const void*> traced;
    bool repeated = false;
    {
        // The lock covers only the lookup; the slow trace and the writing happen after it is
        // released. The site is entered first, so a second thread failing there writes the short
        // line.
        std::lock_guard<std::mutex> guard(lock);
        if (traced.count(site) != 0) {
            repeated = true;
        } else if (traced.size() < MaxSites) {
            traced.insert(site);
        }
    }
    if (repeated) {
        warning ? WriteWarning(RepeatedTrace) : WriteInfo(RepeatedTrace);
        return;
    }
    std::string trace = StackTrace();
    warning ? WriteWarning(trace) : WriteInfo(trace);
}

std::string Debug::StackTrace() {
    void* frames[48];
    int n = backtrace(frames, 48);
    char** symbols = backtrace_symbols(frames, n);
    std::string out;
    // Frame 0 is this function itself and is skipped. Stacks deeper than 48 frames lose their
    // outermost ones.
    for (int i = 1; i < n; ++i) {
        if (!out.empty()) {
            out += '\n';
        }
        out += symbols ? symbols[i] : "?";
    }
    // The strings share one allocation with the array, so a single free releases all. When symbols
    // is null, each frame was written as "?".
    std::free(symbols);
    return out;
}

int Debug::AuditTrail::NextId = 1;

Debug::AuditTrail::AuditTrail() : emptyEventBlock(std::make_shared<EventBlock>()) {}

Debug::AuditTrailEvent* Debug::AuditTrail::CreateEvent(const std::string& name, const PopulateMetadata& populate) {
    auto event = std::make_unique<AuditTrailEvent>();
    event->Id = NextId++;
    event->Timestamp = std::chrono::system_clock::now();
    event->Name = name;
    if (populate) {
        // Runs before the event is linked anywhere: if it throws, the event is dropped and only
        // its Id is used up.
        populate(event->metadata);
    }
    AuditTrailEvent* raw = event.get();
    if (openEvents.empty()) {
        rootEvents.push_back(raw);
    } else {
        // The innermost open event becomes the parent.
        openEvents.back()->AddChild(raw);
    }
    allEvents.push_back(std::move(event));
    return raw;
}

void Debug::AuditTrail::RecordEvent(const std::string& name, const PopulateMetadata& populate) {
    if (IsRecordingEvents) {
        CreateEvent(name, populate);
    }
}

std::shared_ptr<Debug::AuditTrail::EventBlock> Debug::AuditTrail::OpenEvent(const std::string& name,
                                                                            const PopulateMetadata& populate) {
    if (!IsRecordingEvents) {
        return emptyEventBlock;
    }
    AuditTrailEvent* event = CreateEvent(name, populate);
    openEvents.push_back(event);
    return std::make_shared<EventBlock>(this, event);
}

void Debug::AuditTrail::EventBlock::Close() {
    if (hasClosed) {
        return;
    }
    hasClosed = true;
    // Blocks have to be closed innermost first. Closing an outer one early marks it closed but
    // leaves its event on the stack, so later events still nest under it. The trail must outlive
    // its blocks.
    if (auditTrail && !auditTrail->openEvents.empty() && auditTrail->openEvents.back() == openEvent) {
        auditTrail->openEvents.pop_back();
    }
}

namespace {

std::string InvariantTimestamp(std::chrono::system_clock::time_point t) {
    std::time_t tt = std::chrono::system_clock::to_time_t(t);
    std::tm local{};
    // Local time, not UTC. The text takes 19 characters and fits the buffer.
    localtime_r(&tt, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%m/%d/%Y %H:%M:%S", &local);
    return buf;
}

// Calls itself for each child, so the nesting of the JSON follows that of the events. Id is not
// exported, and empty metadata or children leave out their key.
nlohmann::ordered_json EventToJson(const Debug::AuditTrailEvent& e) {
    nlohmann::ordered_json j;
    j["name"] = e.Name;
    j["timestamp"] = InvariantTimestamp(e.Timestamp);
    if (!e.Metadata().empty()) {
        nlohmann::ordered_json m = nlohmann::ordered_json::object();
        for (const auto& [k, v] : e.Metadata()) {
            m[k] = v;
        }
        j["metadata"] = m;
    }
    if (!e.Children().empty()) {
        nlohmann::ordered_json c = nlohmann::ordered_json::array();
        for (const auto* child : e.Children()) {
            c.push_back(EventToJson(*child));
        }
        j["children"] = c;
    }
    return j;
}

} // namespace

std::string Debug::AuditTrail::ToJson() const {
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (const auto* e : rootEvents) {
        out.push_back(EventToJson(*e));
    }
    // A trail without events gives "[]". Names and metadata must be valid UTF-8, or dump throws.
    return out.dump();
}

Debug::StorageAuditTrail& Debug::StorageAuditTrail::Instance() {
    // Built on the first call; it records nothing until IsRecordingEvents is set.
    static StorageAuditTrail trail;
    return trail;
}

} // namespace Veldra
