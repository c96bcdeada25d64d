#pragma once
// The China platform's view of the anti-addiction sub-profiles, over the profile service (Profile::Instance).
// Main thread only.

#include "platform/stores/GameCenterChinaPlatform.h"

class ProfileAaProfiles final : public IAaProfiles {
public:
    std::optional<Entry> Active() const override;
    std::vector<Entry> Saved() const override;
    void Select(const std::string& id) override;
    void SetActiveRealNameId(const std::string& realNameId) override;
    void CreateAndSelect(const std::string& id) override;
};
