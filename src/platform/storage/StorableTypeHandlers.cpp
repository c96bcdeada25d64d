/*
 * Ties each kind of cloud record to its file name, its decoding and its effect on the profile. The
 * registry offers a file name to its handlers in registration order, and the one that accepts it
 * can turn the bytes into a record with Load and apply that record with ProcessLoadedStorable. The
 * handlers hold no state but a reference to the ICloudRecords that does the real work. The shared
 * registry is built once from the installed pointer, so InstallRecords has to run before the first
 * call of Instance.
 */
#include "platform/storage/StorableTypeHandlers.h"

#include "platform/Platform.h"

#include <atomic>

namespace {

// Not owned. It is atomic, so installing and reading the pointer on different threads is no data
// race; the object behind it gets no protection from this.
std::atomic<ICloudRecords*> installedRecords{nullptr};

} // namespace

bool ProfileDataStorableTypeHandler::IsFilenameRecognized(const std::string& filename,
                                                          std::optional<std::string>& playerId,
                                                          std::optional<std::string>& deviceId) const {
    // Profile names carry no device id, so a value left in the caller's variable must not pass for
    // one parsed here.
    deviceId.reset();
    return StorableUtilities::TryParseFilename(filename, FilenamePrefix, FilenameExtension, playerId);
}

std::string ProfileDataStorableTypeHandler::GetFilename(const std::string& playerId, const std::string&) const {
    return StorableUtilities::GenerateFilename(FilenamePrefix, FilenameExtension, playerId);
}

std::unique_ptr<StorableRecord> ProfileDataStorableTypeHandler::Load(std::span<const std::uint8_t> data) {
    std::optional<JSON::Dictionary> json = StorableUtilities::LoadJson(data);
    if (!json) {
        return nullptr;
    }
    return records.ProfileFromJson(*json);
}

bool ProfileDataStorableTypeHandler::ProcessLoadedStorable(std::unique_ptr<StorableRecord> storable,
                                                           const std::optional<std::string>&,
                                                           const std::optional<std::string>&) {
    // The kind is checked before the merge because MergeCloudProfile expects a ProfileData record.
    // The record is only lent to the merge and is destroyed when this method returns.
    if (storable == nullptr || storable->Type() != StorableType::ProfileData) {
        return false;
    }
    return records.MergeCloudProfile(*storable);
}

bool GameArchiveStorableTypeHandler::IsFilenameRecognized(const std::string& filename,
                                                          std::optional<std::string>& playerId,
                                                          std::optional<std::string>& deviceId) const {
    return StorableUtilities::TryParseFilename(filename, FilenamePrefix, FilenameExtension, playerId, deviceId);
}

std::string GameArchiveStorableTypeHandler::GetFilename(const std::string& playerId,
                                                        const std::string& deviceId) const {
    return StorableUtilities::GenerateFilename(FilenamePrefix, FilenameExtension, playerId, deviceId);
}

std::unique_ptr<StorableRecord> GameArchiveStorableTypeHandler::Load(std::span<const std::uint8_t> data) {
    return records.GameArchiveFromBytes(data);
}

bool GameArchiveStorableTypeHandler::ProcessLoadedStorable(std::unique_ptr<StorableRecord> storable,
                                                           const std::optional<std::string>&,
                                                           const std::optional<std::string>&) {
    if (storable == nullptr || storable->Type() != StorableType::GameArchive) {
        return false;
    }
    // Ownership passes to the records here, unlike the profile, which is merged and dropped.
    records.AddSavedGame(std::move(storable));
    return true;
}

void GameArchiveStorableTypeHandler::ProcessDeletedStorable(const std::optional<std::string>&,
                                                            const std::optional<std::string>& deviceId) {
    // Only a name the registry recognised reaches here, so the id is set; a missing one removes nothing.
    if (deviceId) {
        records.RemoveSavedGame(*deviceId);
    }
}

StorableTypeHandlerRegistry::StorableTypeHandlerRegistry(ICloudRecords& records, bool storeArchives) {
    // The profile handler goes in first, so file name lookups try it first.
    RegisterHandler(StorableType::ProfileData, std::make_shared<ProfileDataStorableTypeHandler>(records));
    if (storeArchives) {
        RegisterHandler(StorableType::GameArchive, std::make_shared<GameArchiveStorableTypeHandler>(records));
    }
}

void StorableTypeHandlerRegistry::InstallRecords(ICloudRecords* records) {
    installedRecords.store(records);
}

ICloudRecords* StorableTypeHandlerRegistry::InstalledRecords() {
    return installedRecords.load();
}

StorableTypeHandlerRegistry& StorableTypeHandlerRegistry::Instance() {
    // The static initialiser runs once, even when threads race to the first call. The registry is
    // never deleted, so handlers stay usable while other statics are destroyed at exit.
    static StorableTypeHandlerRegistry* const registry = [] {
        ICloudRecords* records = installedRecords.load();
        if (records == nullptr) {
            // This empty registry is kept as well: records installed later do not fill it.
            return new StorableTypeHandlerRegistry();
        }
        const bool archives = Platform::HasInstance() && Platform::Instance().CanStoreArchivesInCloud();
        return new StorableTypeHandlerRegistry(*records, archives);
    }();
    return *registry;
}

void StorableTypeHandlerRegistry::RegisterHandler(StorableType type, std::shared_ptr<IStorableTypeHandler> handler) {
    for (auto& entry : typeHandlers) {
        if (entry.first == type) {
            // Replacing drops the registry's share of the old handler, so a raw pointer got
            // earlier from a lookup may dangle afterwards.
            entry.second = std::move(handler);
            return;
        }
    }
    typeHandlers.emplace_back(type, std::move(handler));
}

IStorableTypeHandler* StorableTypeHandlerRegistry::GetHandlerForType(StorableType type) const {
    for (const auto& entry : typeHandlers) {
        if (entry.first == type) {
            return entry.second.get();
        }
    }
    return nullptr;
}

IStorableTypeHandler* StorableTypeHandlerRegistry::GetHandlerForFilename(const std::string& filename,
                                                                         std::optional<std::string>& playerId,
                                                                         std::optional<std::string>& deviceId) const {
    for (const auto& entry : typeHandlers) {
        // A type can be registered with a null handler; lookup by name skips it, while
        // GetHandlerForType returns null for it.
        if (entry.second != nullptr && entry.second->IsFilenameRecognized(filename, playerId, deviceId)) {
            return entry.second.get();
        }
    }
    // Clears whatever the caller passed in, which matters most when the registry is empty and no
    // handler has touched the ids.
    playerId.reset();
    deviceId.reset();
    return nullptr;
}

bool StorableTypeHandlerRegistry::IsFilenameRecognized(const std::string& filename) const {
    std::optional<std::string> playerId;
    std::optional<std::string> deviceId;
    return IsFilenameRecognized(filename, playerId, deviceId);
}
