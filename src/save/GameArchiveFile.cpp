#include "save/GameArchiveFile.h"

#include "engine/Storage.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>

namespace GameArchiveFile {

namespace {

constexpr std::string_view CheckHeader = "quelmir-savegame-check 1";
constexpr std::string_view MarkerHeader = "quelmir-savegame-resuming 1";

struct Entry {
    std::uint64_t size = 0;
    std::uint32_t checksum = 0;
    bool operator==(const Entry&) const = default;
};

std::array<std::uint32_t, 256> MakeTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        for (int k = 0; k < 8; ++k) {
            c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        }
        table[i] = c;
    }
    return table;
}

std::string EntryLine(const Entry& entry) {
    char checksum[9];
    auto [end, ec] = std::to_chars(checksum, checksum + 8, entry.checksum, 16);
    (void)ec;
    std::string hex(checksum, end);
    return std::to_string(entry.size) + " " + std::string(8 - hex.size(), '0') + hex;
}

// One "<size> <checksum in hex>" line; none when it is anything else.
std::optional<Entry> ParseEntry(std::string_view line) {
    const std::size_t space = line.find(' ');
    if (space == std::string_view::npos || line.size() - space - 1 != 8) {
        return std::nullopt;
    }
    Entry entry;
    auto size = std::from_chars(line.data(), line.data() + space, entry.size);
    auto sum = std::from_chars(line.data() + space + 1, line.data() + line.size(), entry.checksum, 16);
    if (size.ec != std::errc() || size.ptr != line.data() + space || sum.ec != std::errc() ||
        sum.ptr != line.data() + line.size()) {
        return std::nullopt;
    }
    return entry;
}

// The entries of a side file after its header line; none when it is missing or holds anything malformed.
std::optional<std::vector<Entry>> ReadEntries(const Storage& storage, const char* name, std::string_view header) {
    if (!storage.Exists(name)) {
        return std::nullopt;
    }
    std::optional<std::string> text = storage.ReadText(name, MaxSideFileBytes);
    if (!text) {
        return std::nullopt;
    }
    std::vector<Entry> entries;
    std::string_view rest(*text);
    bool first = true;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (first) {
            if (line != header) {
                return std::nullopt;
            }
            first = false;
            continue;
        }
        std::optional<Entry> entry = ParseEntry(line);
        if (!entry) {
            return std::nullopt;
        }
        entries.push_back(*entry);
    }
    if (first) {
        return std::nullopt;
    }
    return entries;
}

bool WriteEntries(const Storage& storage, const char* name, std::string_view header,
                  const std::vector<Entry>& entries, bool durable = true) {
    std::string text(header);
    text += '\n';
    for (const Entry& entry : entries) {
        text += EntryLine(entry);
        text += '\n';
    }
    return storage.WriteAtomic(name, text, durable);
}

} // namespace

std::uint32_t Checksum(const std::uint8_t* data, std::size_t size) {
    static const std::array<std::uint32_t, 256> table = MakeTable();
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
        c = table[(c ^ data[i]) & 0xFFu] ^ (c >> 8);
    }
    return c ^ 0xFFFFFFFFu;
}

Contents Read(const Storage& storage) {
    Contents contents;
    if (!storage.Exists(FileName)) {
        return contents;
    }
    std::optional<std::vector<std::uint8_t>> bytes = storage.ReadBytes(FileName, MaxFileBytes);
    if (!bytes) {
        contents.status = ReadStatus::Unreadable;
        return contents;
    }
    contents.bytes = std::move(*bytes);
    contents.checksum = Checksum(contents.bytes.data(), contents.bytes.size());
    contents.status = ReadStatus::Read;
    // A check file that is itself malformed vouches for nothing and refuses nothing, as a missing one.
    if (std::optional<std::vector<Entry>> entries = ReadEntries(storage, CheckFileName, CheckHeader)) {
        const Entry found{contents.bytes.size(), contents.checksum};
        contents.vouched = std::find(entries->begin(), entries->end(), found) != entries->end();
        if (!contents.vouched) {
            contents.status = ReadStatus::Damaged;
        }
    }
    return contents;
}

bool Write(const Storage& storage, const std::vector<std::uint8_t>& bytes) {
    std::vector<Entry> entries{{bytes.size(), Checksum(bytes.data(), bytes.size())}};
    // The record being replaced stays vouched for until the new one is in place, if it is a good one.
    const Contents current = Read(storage);
    if (current.status == ReadStatus::Read) {
        const Entry previous{current.bytes.size(), current.checksum};
        if (previous != entries.front()) {
            entries.push_back(previous);
        }
    }
    if (!WriteEntries(storage, CheckFileName, CheckHeader, entries)) {
        return false;
    }
    if (!storage.WriteAtomic(FileName, bytes.data(), bytes.size())) {
        return false;
    }
    // Only the new record is vouched for now; a failure here leaves the old entry too, which does no harm. So
    // does losing this write in a power cut (the durable check file above vouches for the new record as well):
    // it is replaced atomically but not synced, which spares the save two of its six syncs.
    WriteEntries(storage, CheckFileName, CheckHeader, {entries.front()}, false);
    ClearResuming(storage);
    return true;
}

bool Delete(const Storage& storage) {
    if (!storage.Delete(FileName) || storage.Exists(FileName)) {
        return false;
    }
    ForgetSideFiles(storage);
    return true;
}

void ForgetSideFiles(const Storage& storage) {
    storage.Delete(CheckFileName);
    storage.Delete(ResumeMarkerName);
}

// The marker's one line is "<resumes begun> <checksum>"; a first build's marker wrote 0 for its one resume.
bool MarkResuming(const Storage& storage, std::uint32_t checksum) {
    const std::uint64_t begun = static_cast<std::uint64_t>(InterruptedResumeCount(storage, checksum)) + 1;
    return WriteEntries(storage, ResumeMarkerName, MarkerHeader, {{begun, checksum}});
}

int InterruptedResumeCount(const Storage& storage, std::uint32_t checksum) {
    std::optional<std::vector<Entry>> entries = ReadEntries(storage, ResumeMarkerName, MarkerHeader);
    if (!entries || entries->size() != 1 || entries->front().checksum != checksum) {
        return 0;
    }
    constexpr std::uint64_t Most = 1000; // far past any limit a caller keeps
    return static_cast<int>(std::clamp<std::uint64_t>(entries->front().size, 1, Most));
}

bool WasResumeInterrupted(const Storage& storage, std::uint32_t checksum) {
    return InterruptedResumeCount(storage, checksum) > 0;
}

void ClearResuming(const Storage& storage) {
    storage.Delete(ResumeMarkerName);
}

} // namespace GameArchiveFile
