#pragma once
// The saved game on disk: one GameArchive record in savegame.dat of the persistent data folder.

#include "save/GameArchive.h"

#include <cstdint>
#include <memory>

class Storage;

namespace GameArchiveFile {

constexpr const char* FileName = "savegame.dat";
// Largest saved game read; a real one is a few hundred kilobytes at most.
constexpr std::uint64_t MaxFileBytes = 64ull * 1024 * 1024;

// Writes the record atomically (temporary file, fsync, rename). False when the record cannot be written or the
// file cannot be replaced; the previous file is then left as it was.
bool Save(const Storage& storage, const GameArchive& archive);
// The saved game, or null (logged) when there is none, it is too large or it does not read.
std::unique_ptr<GameArchive> Load(const Storage& storage);
std::unique_ptr<GameArchive> Load(const Storage& storage, const CityArchive::CityLookup& lookup);

} // namespace GameArchiveFile
