#pragma once
// The China edition's Game Center platform with anti-addiction sub-profiles: it binds the anti-addiction kit at
// start, logs sub-profiles in and out of the kit, passes the application's pause and resume on, answers the
// locale "zh_CN", and turns the kit's results into the six anti-addiction signals of Platform. The kit answers
// on a thread of its own; its results are handled here, on the main thread, once a frame (Update).
//
// The sub-profiles belong to the profile service, which stands above the platform: the application hands the
// platform a view of them (IAaProfiles) once the profile exists. Main thread only.

#include "platform/stores/AntiAddiction.h"
#include "platform/stores/GameCenterPlatform.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The sub-profiles as the platform sees them.
class IAaProfiles {
public:
    struct Entry {
        std::string id;
        std::optional<std::string> realNameId;
        bool isSaved = false;
        bool isEditing = false;
    };

    virtual ~IAaProfiles() = default;
    // The logged-in sub-profile, or none.
    virtual std::optional<Entry> Active() const = 0;
    // The saved sub-profiles, in list order.
    virtual std::vector<Entry> Saved() const = 0;
    // Logs the active one out and the saved one of that id in (the profile's SelectAaProfile).
    virtual void Select(const std::string& id) = 0;
    virtual void SetActiveRealNameId(const std::string& realNameId) = 0;
    // Makes a new, unsaved sub-profile of that id and logs it in.
    virtual void CreateAndSelect(const std::string& id) = 0;
};

class GameCenterChinaPlatform : public GameCenterPlatform {
public:
    struct ChinaOptions {
        // The kit (not owned; outlives the platform).
        AntiAddiction::StandAlone::IAntiAddictionKit* kit = nullptr;
        // The game's business id (ten digits) and SKU (four digits) as the kit's operator assigned them.
        std::string businessId;
        std::string sku;
    };

    GameCenterChinaPlatform(Options options, Device device, StoreServices services, ChinaOptions china);
    ~GameCenterChinaPlatform() override;

    bool Start() override;
    // The base update, then the kit's results that arrived since the last frame.
    void Update() override;
    std::string LocaleId() override { return "zh_CN"; }
    void OnActiveChange(bool isActive) override;
    void OnAntiAddictionProfileLogin(const std::string& aaProfileId) override;
    void AntiAddictionLogout() override;
    bool SupportsAntiAddictionProfiles() const override { return true; }
    bool SupportsSocialMediaLinks() const override { return false; }

    void OpenAntiAddictionLogin() { antiAddiction.openRealName(); }
    // A new sub-profile under a fresh GUID (36 characters, hyphenated), logged in. Nothing without profiles.
    void AttemptCreateNewProfile();

    // The profile service's view (not owned; null uninstalls). The application installs it before the first
    // frame and removes it before the profile goes.
    void SetAaProfiles(IAaProfiles* profiles) { aaProfiles = profiles; }

    const std::string& CallbackStatus() const { return callbackStatus; }
    const std::string& Last3001Msg() const { return last3001Msg; }
    bool ReachedTimeLimit() const { return reachedTimeLimit; }
    const std::optional<AntiAddiction::StandAlone::AntiAddictionConfig>& Config() const { return config; }
    AntiAddiction::StandAlone::AntiAddiction& Bridge() { return antiAddiction; }

    // The kit's result handler; public for the tests that feed it directly (main thread).
    void onAntiAddictionHandler(std::int32_t resultCode, const std::string& msg);

    static std::string NewGuid();

private:
    void HandleLoginCheck(const std::string& msg);

    AntiAddiction::StandAlone::ResultCallback onAntiAddictionResult;
    std::string callbackStatus = "None";
    std::string last3001Msg = "No 3001 yet";
    bool reachedTimeLimit = false;
    std::optional<AntiAddiction::StandAlone::AntiAddictionConfig> config;
    ChinaOptions china;
    AntiAddiction::StandAlone::AntiAddiction antiAddiction;
    IAaProfiles* aaProfiles = nullptr;
};
