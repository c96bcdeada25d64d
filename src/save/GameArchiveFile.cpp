#include "save/GameArchiveFile.h"

#include "base/BinaryReader.h"
#include "base/BinaryWriter.h"
#include "base/Debug.h"
#include "content/CityDatabase.h"
#include "engine/Storage.h"

namespace GameArchiveFile {

bool Save(const Storage& storage, const GameArchive& archive) {
    BinaryWriter writer(64 * 1024);
    if (!archive.ToStream(writer)) {
        Veldra::Debug::LogWarning("GameArchive: The saved game is incomplete and was not written.");
        return false;
    }
    if (!storage.WriteAtomic(FileName, writer.Bytes().data(), writer.Size())) {
        Veldra::Debug::LogWarning("GameArchive: Unable to write {0}.", storage.PathOf(FileName));
        return false;
    }
    return true;
}

std::unique_ptr<GameArchive> Load(const Storage& storage) {
    return Load(storage,
                [](std::string_view id) -> const CityDefinition* { return CityDatabase::Instance().Item(id); });
}

std::unique_ptr<GameArchive> Load(const Storage& storage, const CityArchive::CityLookup& lookup) {
    if (!storage.Exists(FileName)) {
        return nullptr;
    }
    std::optional<std::vector<std::uint8_t>> bytes = storage.ReadBytes(FileName, MaxFileBytes);
    if (!bytes) {
        Veldra::Debug::LogWarning("GameArchive: Unable to read {0}.", storage.PathOf(FileName));
        return nullptr;
    }
    BinaryReader reader(*bytes);
    return GameArchive::FromStream(reader, lookup);
}

} // namespace GameArchiveFile
