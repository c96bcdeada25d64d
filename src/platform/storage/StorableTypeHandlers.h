#pragma once
// Cloud storage keeps two kinds of record, the roaming profile and the saved game. For each kind a handler names its
// files, recognises them, decodes their bytes and applies a loaded or deleted record to the player's profile; the
// registry finds the handler for a kind or a file name.
//
// The records themselves live in the save layer above this one: the handlers reach them through ICloudRecords,
// which the save layer implements over the profile.

#include "platform/storage/StorableUtilities.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

enum class StorableType : std::int32_t { ProfileData = 0, GameArchive = 1 };

// One decoded record, as cloud storage sees it.
class StorableRecord {
public:
    virtual ~StorableRecord() = default;
    virtual StorableType Type() const = 0;
    virtual std::int64_t UtcTimestamp() const = 0;
    virtual void SetUtcTimestamp(std::int64_t ticks) = 0;
    // True when the record was read from the cloud store itself, false when read from the local cache.
    virtual bool IsAuthoritative() const = 0;
    virtual void SetIsAuthoritative(bool value) = 0;
};

// The profile, as the handlers use it.
class ICloudRecords {
public:
    virtual ~ICloudRecords() = default;
    // A profile from its parsed JSON object; nothing when it cannot be made.
    virtual std::unique_ptr<StorableRecord> ProfileFromJson(const JSON::Dictionary& json) = 0;
    // A saved game from its binary form; nothing when it does not read whole.
    virtual std::unique_ptr<StorableRecord> GameArchiveFromBytes(std::span<const std::uint8_t> data) = 0;
    // Merges a cloud profile (a ProfileData record) into the player's; true when merged.
    virtual bool MergeCloudProfile(StorableRecord& profile) = 0;
    // Takes a saved game (a GameArchive record) as the local or a foreign one.
    virtual void AddSavedGame(std::unique_ptr<StorableRecord> archive) = 0;
    virtual void RemoveSavedGame(const std::string& deviceId) = 0;
};

class IStorableTypeHandler {
public:
    virtual ~IStorableTypeHandler() = default;
    virtual bool IsFilenameRecognized(const std::string& filename, std::optional<std::string>& playerId,
                                      std::optional<std::string>& deviceId) const = 0;
    virtual std::string GetFilename(const std::string& playerId, const std::string& deviceId) const = 0;
    virtual std::unique_ptr<StorableRecord> Load(std::span<const std::uint8_t> data) = 0;
    // Applies a record read from storage; true when it was applied. A record of another kind is refused.
    virtual bool ProcessLoadedStorable(std::unique_ptr<StorableRecord> storable, const std::optional<std::string>& playerId,
                                       const std::optional<std::string>& deviceId) = 0;
    virtual void ProcessDeletedStorable(const std::optional<std::string>& playerId,
                                        const std::optional<std::string>& deviceId) = 0;
};

class ProfileDataStorableTypeHandler final : public IStorableTypeHandler {
public:
    static constexpr const char* FilenamePrefix = "profile_";
    static constexpr const char* FilenameExtension = ".json";

    explicit ProfileDataStorableTypeHandler(ICloudRecords& cloudRecords) : records(cloudRecords) {}

    bool IsFilenameRecognized(const std::string& filename, std::optional<std::string>& playerId,
                              std::optional<std::string>& deviceId) const override;
    std::string GetFilename(const std::string& playerId, const std::string& deviceId) const override;
    std::unique_ptr<StorableRecord> Load(std::span<const std::uint8_t> data) override;
    bool ProcessLoadedStorable(std::unique_ptr<StorableRecord> storable, const std::optional<std::string>& playerId,
                               const std::optional<std::string>& deviceId) override;
    void ProcessDeletedStorable(const std::optional<std::string>&, const std::optional<std::string>&) override {}

private:
    ICloudRecords& records;
};

class GameArchiveStorableTypeHandler final : public IStorableTypeHandler {
public:
    static constexpr const char* FilenamePrefix = "gameArchive_";
    static constexpr const char* FilenameExtension = ".dat";

    explicit GameArchiveStorableTypeHandler(ICloudRecords& cloudRecords) : records(cloudRecords) {}

    bool IsFilenameRecognized(const std::string& filename, std::optional<std::string>& playerId,
                              std::optional<std::string>& deviceId) const override;
    std::string GetFilename(const std::string& playerId, const std::string& deviceId) const override;
    std::unique_ptr<StorableRecord> Load(std::span<const std::uint8_t> data) override;
    bool ProcessLoadedStorable(std::unique_ptr<StorableRecord> storable, const std::optional<std::string>& playerId,
                               const std::optional<std::string>& deviceId) override;
    void ProcessDeletedStorable(const std::optional<std::string>& playerId,
                                const std::optional<std::string>& deviceId) override;

private:
    ICloudRecords& records;
};

class StorableTypeHandlerRegistry {
public:
    // An empty registry.
    StorableTypeHandlerRegistry() = default;
    // The profile handler, and the saved-game handler after it when `storeArchives`.
    StorableTypeHandlerRegistry(ICloudRecords& records, bool storeArchives);

    // The process's registry, made on first use over the records installed with InstallRecords and the current
    // platform's CanStoreArchivesInCloud as it answers then (later answers change nothing). Without installed
    // records it stays empty.
    static StorableTypeHandlerRegistry& Instance();
    // The records the registry made by Instance works on; must outlive it (the save layer installs the profile's).
    static void InstallRecords(ICloudRecords* records);
    static ICloudRecords* InstalledRecords();

    // The type's handler becomes `handler`; a type registered before keeps its place, a new one goes last.
    void RegisterHandler(StorableType type, std::shared_ptr<IStorableTypeHandler> handler);

    IStorableTypeHandler* GetHandlerForType(StorableType type) const;
    IStorableTypeHandler* GetHandlerForStorable(const StorableRecord& storable) const {
        return GetHandlerForType(storable.Type());
    }
    // The first handler, in registration order, that recognises the name, with the ids it parsed; nothing (and no
    // ids) when none does.
    IStorableTypeHandler* GetHandlerForFilename(const std::string& filename, std::optional<std::string>& playerId,
                                                std::optional<std::string>& deviceId) const;
    bool IsFilenameRecognized(const std::string& filename, std::optional<std::string>& playerId,
                              std::optional<std::string>& deviceId) const {
        return GetHandlerForFilename(filename, playerId, deviceId) != nullptr;
    }
    bool IsFilenameRecognized(const std::string& filename) const;

private:
    std::vector<std::pair<StorableType, std::shared_ptr<IStorableTypeHandler>>> typeHandlers;
};
