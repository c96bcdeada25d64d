#pragma once
// The saved game on disk, the one reader and writer of its files in the persistent data folder:
// - "savegame.dat": one GameArchive record, its bytes exactly as the record writes them;
// - "savegame.dat.check": the sizes and CRC-32 checksums of the records the file may hold (the new one and the
//   one it replaces, written before the record, so that a write cut short leaves the old record vouched for);
// - "savegame.dat.resuming": written before a saved game is resumed and removed once the resumed game has run
//   or a newer save replaced it; it counts the resumes of that record begun in a row, so finding it at start-up
//   tells how many of them never got the game running (a crash or a kill).
// Main thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class Storage;

namespace GameArchiveFile {

constexpr const char* FileName = "savegame.dat";
constexpr const char* CheckFileName = "savegame.dat.check";
constexpr const char* ResumeMarkerName = "savegame.dat.resuming";
// Largest saved game read; a real one is a few hundred kilobytes at most.
constexpr std::uint64_t MaxFileBytes = 64ull * 1024 * 1024;
// Largest check file or marker read: a few short lines.
constexpr std::uint64_t MaxSideFileBytes = 4096;

// CRC-32 (the polynomial of zip and PNG) of the bytes.
std::uint32_t Checksum(const std::uint8_t* data, std::size_t size);

enum class ReadStatus {
    Missing,    // no saved game
    Unreadable, // the file exists but cannot be read (too large, not a regular file, an I/O error)
    Damaged,    // its size and checksum are none the check file names
    Read,
};

struct Contents {
    ReadStatus status = ReadStatus::Missing;
    std::vector<std::uint8_t> bytes; // the whole file when read
    std::uint32_t checksum = 0;      // of the bytes
    bool vouched = false;            // a check file names them (false: no check file beside an older save)
};

// The saved game's bytes, checked against the check file. A missing or malformed check file (a save written
// before the game kept one) vouches for nothing and refuses nothing; the record's own checks then decide.
Contents Read(const Storage& storage);
// Writes the record's bytes atomically, the check file first. False when either cannot be written: the file
// then holds the previous record, still vouched for. A marker of a resume is removed once the new record is in.
bool Write(const Storage& storage, const std::vector<std::uint8_t>& bytes);
// Deletes the saved game, then its check file and marker. False when the saved game is still there.
bool Delete(const Storage& storage);
// Removes the check file and the marker (the saved game itself was moved aside or deleted).
void ForgetSideFiles(const Storage& storage);

// A resume of the record with this checksum is starting: the marker names it, one more resume in a row.
bool MarkResuming(const Storage& storage, std::uint32_t checksum);
// How many resumes in a row of the record with this checksum never got the game running (0: none, or the
// marker names another record).
int InterruptedResumeCount(const Storage& storage, std::uint32_t checksum);
// At least one resume of the record never got the game running.
bool WasResumeInterrupted(const Storage& storage, std::uint32_t checksum);
void ClearResuming(const Storage& storage);

} // namespace GameArchiveFile
