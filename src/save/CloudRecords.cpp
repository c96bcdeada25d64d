/*
 * Connects the cloud side, which handles generic records, with the profile. Incoming JSON or bytes
 * are parsed and wrapped as records; records handed back are checked by type, unwrapped and passed
 * to the profile.
 */
#include "save/CloudRecords.h"

#include "base/BinaryReader.h"
#include "save/Profile.h"

ProfileCloudRecords::ProfileCloudRecords() : profile(&Profile::Instance()) {}

std::unique_ptr<StorableRecord> ProfileCloudRecords::ProfileFromJson(const JSON::Dictionary& json) {
    std::unique_ptr<ProfileData> data = ProfileData::FromJSON(json);
    if (data == nullptr) {
        return nullptr;
    }
    return std::make_unique<CloudProfileRecord>(std::move(data));
}

std::unique_ptr<StorableRecord> ProfileCloudRecords::GameArchiveFromBytes(std::span<const std::uint8_t> data) {
    // The reader works on the caller's bytes, which must stay valid until the archive is read.
    BinaryReader reader(data);
    std::unique_ptr<GameArchive> archive = GameArchive::FromStream(reader);
    if (archive == nullptr) {
        return nullptr;
    }
    return std::make_unique<CloudGameArchiveRecord>(std::move(archive));
}

bool ProfileCloudRecords::MergeCloudProfile(StorableRecord& record) {
    if (record.Type() != StorableType::ProfileData) {
        return false;
    }
    // The static_cast checks nothing at run time, so the type test above must come first.
    return profile->MergeCloudProfile(static_cast<CloudProfileRecord&>(record).Get());
}

void ProfileCloudRecords::AddSavedGame(std::unique_ptr<StorableRecord> record) {
    if (record == nullptr || record->Type() != StorableType::GameArchive) {
        return;
    }
    // Release hands the archive over to the profile; the emptied wrapper is destroyed on return.
    profile->AddSavedGame(static_cast<CloudGameArchiveRecord&>(*record).Release());
}

void ProfileCloudRecords::RemoveSavedGame(const std::string& deviceId) {
    profile->RemoveSavedGame(deviceId);
}
