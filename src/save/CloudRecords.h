#pragma once
// The profile and saved games as cloud storage reaches them: records wrapped for the storage layer, decoded from
// their stored forms and applied to the player's profile.

#include "platform/storage/StorableTypeHandlers.h"
#include "save/GameArchive.h"
#include "save/ProfileData.h"

#include <memory>

class Profile;

// A record that cloud storage carries: owns the profile or saved game.
template <typename T, StorableType Kind> class CloudRecord final : public StorableRecord {
public:
    explicit CloudRecord(std::unique_ptr<T> record) : value(std::move(record)) {}
    StorableType Type() const override { return Kind; }
    std::int64_t UtcTimestamp() const override { return value->UtcTimestamp(); }
    void SetUtcTimestamp(std::int64_t ticks) override { value->SetUtcTimestamp(ticks); }
    bool IsAuthoritative() const override { return value->IsAuthoritative(); }
    void SetIsAuthoritative(bool flag) override { value->SetIsAuthoritative(flag); }
    T& Get() { return *value; }
    std::unique_ptr<T> Release() { return std::move(value); }

private:
    std::unique_ptr<T> value;
};

using CloudProfileRecord = CloudRecord<ProfileData, StorableType::ProfileData>;
using CloudGameArchiveRecord = CloudRecord<GameArchive, StorableType::GameArchive>;

// ICloudRecords over one Profile (the player's, Profile::Instance(), by default).
class ProfileCloudRecords final : public ICloudRecords {
public:
    ProfileCloudRecords();
    explicit ProfileCloudRecords(Profile& target) : profile(&target) {}

    std::unique_ptr<StorableRecord> ProfileFromJson(const JSON::Dictionary& json) override;
    std::unique_ptr<StorableRecord> GameArchiveFromBytes(std::span<const std::uint8_t> data) override;
    bool MergeCloudProfile(StorableRecord& record) override;
    void AddSavedGame(std::unique_ptr<StorableRecord> record) override;
    void RemoveSavedGame(const std::string& deviceId) override;

private:
    Profile* profile;
};
