/*
 * Answers the platform's questions about sub-profiles from the profile service and passes its
 * choices back to it. Reads turn each AaProfileData into an Entry through EntryOf. Writes go to
 * the active object itself or through SelectAaProfile, and none of them saves anything here.
 */
#include "china/ProfileAaProfiles.h"

#include "base/Debug.h"
#include "save/Profile.h"

namespace {

IAaProfiles::Entry EntryOf(const AaProfileData& profile) {
    return {profile.Id(), profile.RealNameId(), profile.IsSaved(), profile.IsEditing()};
}

} // namespace

std::optional<IAaProfiles::Entry> ProfileAaProfiles::Active() const {
    const std::shared_ptr<AaProfileData>& active = Profile::Instance().ActiveAaProfile();
    if (!active) {
        return std::nullopt;
    }
    return EntryOf(*active);
}

std::vector<IAaProfiles::Entry> ProfileAaProfiles::Saved() const {
    std::vector<Entry> entries;
    for (const std::shared_ptr<AaProfileData>& profile : Profile::Instance().AllAaProfiles()) {
        entries.push_back(EntryOf(*profile));
    }
    return entries;
}

// An unknown id is logged and leaves the current selection as it was.
void ProfileAaProfiles::Select(const std::string& id) {
    Profile& profile = Profile::Instance();
    std::shared_ptr<AaProfileData> found = profile.GetAaProfile(id);
    if (!found) {
        Veldra::Debug::LogWarning("ProfileAaProfiles: No saved sub-profile {0} to log in.", id);
        return;
    }
    profile.SelectAaProfile(std::move(found));
}

void ProfileAaProfiles::SetActiveRealNameId(const std::string& realNameId) {
    if (const std::shared_ptr<AaProfileData>& active = Profile::Instance().ActiveAaProfile()) {
        active->SetRealNameId(realNameId);
    }
}

// The new sub-profile is just selected here; ProfileCreateEditScreen::OnConfirm adds it to the
// saved list later.
void ProfileAaProfiles::CreateAndSelect(const std::string& id) {
    Profile::Instance().SelectAaProfile(std::make_shared<AaProfileData>(id));
}
