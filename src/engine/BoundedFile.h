#pragma once
// The one way the game reads a file from disk: never more than a cap that depends on the kind of file, never a
// file that is not a regular file (a folder, a pipe, a device), and never blocking on one. Built-in resources,
// the preferences, user-made content folders and authored sources all come through here.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// What a file is, which decides the most bytes it may hold. The caps are far above what an honest file of its
// kind needs and low enough that a hostile one cannot exhaust memory.
enum class FileKind {
    Resource,      // a built-in resource under the resource root (the sample bank is about 105 MB)
    Preferences,   // the player preferences file
    UgcCity,       // a user-made "city.json"
    UgcTrains,     // a user-made "trains.json"
    UgcTheme,      // a user-made "theme.json"
    UgcSteam,      // a user-made "steam.json" (publishing data)
    AuthoredSource // an authored content source read by a content tool or a test
};

enum class FileReadStatus { Read, Missing, NotAFile, TooLarge, Unreadable };

class BoundedFile {
public:
    // Bytes a file of the kind may hold.
    static constexpr std::uint64_t MaxBytes(FileKind kind) {
        switch (kind) {
        case FileKind::Resource:
            return 512ull * 1024 * 1024;
        case FileKind::Preferences:
            return 1ull * 1024 * 1024;
        case FileKind::UgcCity:
            return 8ull * 1024 * 1024;
        case FileKind::UgcTrains:
        case FileKind::UgcTheme:
            return 1ull * 1024 * 1024;
        case FileKind::UgcSteam:
            return 64ull * 1024;
        case FileKind::AuthoredSource:
            return 64ull * 1024 * 1024;
        }
        return 0;
    }

    // Reads the whole file into `out` (cleared first) when it is a regular file of at most `maxBytes`. Silent;
    // `out` is left empty on anything but Read.
    static FileReadStatus Read(const std::string& path, std::uint64_t maxBytes, std::vector<std::uint8_t>& out);

    // Reads a regular file of at most `maxBytes` straight into room its caller gives once the file's size is
    // known, so that a large file is held once: `room(size)` returns where the bytes go, and at most that span's
    // size is read (an empty span reads nothing, so a caller may turn a file down by its size before it
    // allocates anything). `bytesRead` is what was read: fewer than the room when the file ended early (it
    // shrank while being read); a file that grew is read only as far as the room. Silent.
    static FileReadStatus ReadInto(const std::string& path, std::uint64_t maxBytes,
                                   const std::function<std::span<std::uint8_t>(std::uint64_t size)>& room,
                                   std::uint64_t& bytesRead);

    // The file as text (bytes unchanged), capped for its kind. A file that exists but is refused (too large, not
    // a regular file, unreadable) logs one line that starts with `owner` (the reading class) and names the file;
    // a missing file logs nothing, as callers report that in their own words. `status`, when given, says why.
    static std::optional<std::string> ReadText(const std::string& path, FileKind kind, std::string_view owner,
                                               FileReadStatus* status = nullptr);
    static std::optional<std::vector<std::uint8_t>> ReadBytes(const std::string& path, FileKind kind,
                                                              std::string_view owner, FileReadStatus* status = nullptr);

    // The log line ReadText writes for a refused file ("" for Read and Missing).
    static std::string RefusalLine(std::string_view owner, const std::string& path, FileReadStatus status,
                                   std::uint64_t maxBytes);
};
