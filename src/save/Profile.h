#pragma once
// The player's profile service: the roaming record (ProfileData) kept in profile.json, the device-local settings
// kept in localProfile.json (screen, post-effect support, anti-addiction sub-profiles), and the change
// notifications. Both files hold the JSON text enciphered with DES-CBC (the key doubling as the initialisation
// vector) and written as upper-case hexadecimal; they are written atomically, so a failed or interrupted write
// leaves the previous file whole. A file that exists but does not read is moved aside to "<name>.unreadable"
// before anything can be written over it. Main thread only.

#include "content/DisplayModes.h"
#include "content/GameMode.h"
#include "engine/Cipher.h"
#include "engine/EnumTable.h"
#include "engine/LifeToken.h"
#include "save/AaProfileData.h"
#include "save/DailyChallengeResult.h"
#include "save/GameArchive.h"
#include "save/ProfileData.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class FxSupport : int { Unknown = 0, Testing = 1, Unsupported = 2, Supported = 3 };

template <> struct EnumInfo<FxSupport> {
    static constexpr bool isFlags = false;
    static constexpr EnumEntry<FxSupport> entries[] = {{FxSupport::Unknown, "Unknown"},
                                                       {FxSupport::Testing, "Testing"},
                                                       {FxSupport::Unsupported, "Unsupported"},
                                                       {FxSupport::Supported, "Supported"}};
};

// Told when the chosen game mode changes. Registered weakly: a listener may be destroyed while registered.
class IGameModeListener {
public:
    virtual ~IGameModeListener() = default;
    virtual void HandleGameModeChanged(GameMode newGameMode) = 0;

    LifeWatch GameModeWatch() const { return gameModeLife.Watch(); }

protected:
    IGameModeListener() = default;
    IGameModeListener(const IGameModeListener&) = default;
    IGameModeListener& operator=(const IGameModeListener&) = default;

private:
    LifeToken gameModeLife; // a copy gets its own token and is not registered
};

class Profile final : public IDisplayModes {
public:
    static constexpr const char* RoamingFileName = "profile.json";
    static constexpr const char* LocalFileName = "localProfile.json";
    static constexpr const char* ArchiveFileName = "savegame.dat";
    static constexpr const char* UnreadableSuffix = ".unreadable";
    static constexpr int MaxAaProfileCount = 10;
    // Sub-profiles read from the local file at most (the game makes no more than MaxAaProfileCount).
    static constexpr int MaxStoredAaProfiles = 64;
    // Largest profile file read, in characters of hexadecimal text (half as many bytes of JSON).
    static constexpr std::uint64_t MaxFileBytes = 8ull * 1024 * 1024;
    // The cipher key: eight ASCII characters from this environment variable, else the default.
    static constexpr const char* CipherKeyVariable = "QUELMIR_PROFILE_KEY";
    static constexpr const char* DefaultCipherKey = "CORNPIKE";
    static constexpr const char* PlayerId = "default";
    static constexpr bool SyncToCloud = true;

    // What the profile asks of the application and the platform; each may be left empty. The application
    // installs them and clears them (SetHooks({})) before whatever they refer to goes.
    struct Hooks {
        std::function<void()> themeChanged;   // night or colour-blind mode changed
        std::function<void()> profileChanged; // a cloud copy was merged
        std::function<bool()> isInGame;       // a game is the active controller
        std::function<void()> updateVolume;   // the audio system re-reads the volume
        std::function<bool()> hasSocialLeaderboard;
        // Hands the profile's cloud copy to the platform; true when it was taken.
        std::function<bool(const std::vector<std::uint8_t>&)> writeProfileToCloud;
        // Awards an achievement on the platform; true when it is awarded there.
        std::function<bool(const Achievement&, bool markAsNewlyUnlocked)> completeAchievementOnPlatform;
        std::function<void()> antiAddictionLogout;
        std::function<void(const std::string& profileId)> antiAddictionLogin;
        std::function<void()> savedGamesChanged; // the local or a foreign saved game came or went
        // Saved games in the cloud, where the platform keeps them. Without the hooks nothing goes to the cloud.
        std::function<bool()> canStoreArchivesInCloud;
        std::function<bool(const std::vector<std::uint8_t>&)> writeGameArchiveToCloud; // true when taken
        std::function<void(const std::string& deviceId)> deleteGameArchiveFromCloud;
        std::function<bool()> canResumeForeignArchives;
    };
    void SetHooks(Hooks value) { hooks = std::move(value); }

    // Created on first use; the one profile of the run. Nothing is read until LoadLocal and LoadRoaming.
    static Profile& Instance();

    // Reads localProfile.json once per run (later calls return true at once); false when it was missing or
    // unreadable.
    bool LoadLocal();
    // Merges profile.json into the record; true when a profile was merged.
    bool LoadRoaming();
    // Writes profile.json and offers the same text to the cloud; true only when the file was written. Refused
    // (false) until LoadRoaming has run, so that a record that never saw the file cannot replace it.
    bool Save();
    // Writes localProfile.json; true only when it was written. Refused until LoadLocal has run.
    bool SaveLocal();
    // Hands the record (or the given JSON text) to the platform's cloud; false when there was nothing to send or
    // the platform did not take it. Without a cloud hook nothing is sent and the answer is true.
    bool SaveToCloud(std::optional<std::string> json = std::nullopt);
    bool MergeCloudProfile(ProfileData& cloud);
    // Reads, deciphers and parses one profile file of the data folder; none (with one log line) on anything
    // missing or malformed.
    std::optional<JSON::Dictionary> LoadJSONDictionary(std::string_view fileName);

    std::string LocalPath() const;
    std::string RoamingPath() const;
    std::string ArchivePath() const;

    // The key the files are enciphered with (tests set another; the default comes from the environment).
    const Cipher::Key& CipherKey() const { return cipherKey; }
    void SetCipherKey(const Cipher::Key& value) { cipherKey = value; }
    // The key text from the environment variable when it is eight ASCII characters, else the default.
    static Cipher::Key KeyFromEnvironment();
    // The JSON text as it is stored: enciphered, upper-case hexadecimal.
    std::string Encipher(std::string_view json) const;
    // The stored text deciphered to JSON text; none with `error` set when it is no hex, no whole number of
    // blocks or badly padded.
    std::optional<std::string> Decipher(std::string_view stored, std::string& error) const;

    ProfileData& ProFileData() { return *profileData; }

    // ---- settings ----
    GameMode GetGameMode() const;
    void SetGameMode(GameMode value);
    bool IsNightModeOn() const override { return profileData->IsNightModeOn(); }
    void SetIsNightModeOn(bool value);
    bool IsColorblindModeOn() const override { return profileData->IsColorblindModeOn(); }
    void SetIsColorblindModeOn(bool value);
    bool IsSkippingTransitions() const { return profileData->IsSkippingTransitions(); }
    void SetIsSkippingTransitions(bool value) { profileData->SetIsSkippingTransitions(value); }
    bool IsAudioOn() const { return profileData->IsAudioOn(); }
    void SetIsAudioOn(bool value) { profileData->SetIsAudioOn(value); }
    bool IsAudioMinimal() const { return profileData->IsAudioMinimal(); }
    void SetIsAudioMinimal(bool value) { profileData->SetIsAudioMinimal(value); }
    int Volume() const { return profileData->Volume(); }
    void SetVolume(int value);
    bool IsAssetPanelLocked() const { return true; }
    void SetIsAssetPanelLocked(bool) {}
    bool ShowFriends() const;
    void SetShowFriends(bool value) { profileData->SetShowFriends(value); }
    bool HasPlayedTutorial() const;
    void SetHasPlayedTutorial(bool value) { profileData->SetHasPlayedTutorial(value); }
    std::uint64_t LastVersionRated() const { return profileData->LastVersionRated(); }
    void SetLastVersionRated(std::uint64_t value) { profileData->SetLastVersionRated(value); }
    int NumGamesSinceRatingRequest() const { return profileData->NumGamesSinceRatingRequest(); }
    void SetNumGamesSinceRatingRequest(int value) { profileData->SetNumGamesSinceRatingRequest(value); }
    int NumGamesThatPassRatingCheck() const { return profileData->NumGamesThatPassRatingCheck(); }
    void SetNumGamesThatPassRatingCheck(int value) { profileData->SetNumGamesThatPassRatingCheck(value); }
    const std::optional<std::string>& LocaleId() const { return profileData->LocaleId(); }
    // This edition has one locale: whatever is given, "zh_CN" is stored and made current.
    void SetLocaleId(const std::optional<std::string>& value);
    bool UseHaptic() { return profileData->AreHapticsEnabled(); }
    void SetUseHaptic(bool value) { profileData->SetAreHapticsEnabled(value); }

    // Device-local settings (saved by SaveLocal only); -1 means none stored.
    int ScreenWidth = -1;
    int ScreenHeight = -1;
    int DisplayIndex = -1;
    int IsScreenWindowedValue = -1; // 0 full screen, any other value windowed
    bool IsScreenWindowed() const { return IsScreenWindowedValue != 0; }
    void SetIsScreenWindowed(bool value) { IsScreenWindowedValue = value ? 1 : 0; }

    FxSupport GetFxSupport() const { return fxSupport; }
    // Logs the change and saves the local file.
    void SetFxSupport(FxSupport value);
    bool AreLegacyHapticsDisabled() const { return areLegacyHapticsDisabled; }

    // ---- forwarded to the record ----
    bool IsTipRequired(std::string_view tipClass) const;
    // Saves the profile when the flag changed.
    void SetTipRequired(std::string_view tipClass, bool isRequired);
    void ResetTips() { profileData->ResetTips(); }
    bool HasAssetBeenChosen(AssetType type) const { return profileData->HasAssetBeenChosen(type); }
    void SetAssetChosen(AssetType type) { profileData->SetAssetChosen(type); }
    void ResetChosenAssets() { profileData->ResetChosenAssets(); }
    CityProfile& GetCityProfile(const std::string& cityId) { return profileData->GetCityProfile(cityId); }
    // Records a finished game and saves the profile.
    void RecordGame(const std::string& cityId, GameMode mode, int numTrips, int peakAverageTrips, int duration,
                    int playTime);
    bool IsAchievementCompleted(std::string_view id, bool ignoreHidden) {
        return profileData->IsAchievementCompleted(id, ignoreHidden);
    }
    void CompleteAchievement(std::string_view id, bool markAsNewlyUnlocked, bool ignoreHidden);
    Achievement* GetAchievement(std::string_view id) { return profileData->GetAchievement(id); }
    Achievement& GetOrCreateAchievement(std::string_view id) { return profileData->GetOrCreateAchievement(id); }
    // The result recorded for a daily challenge id ("daily_yyyy-MM-dd"), or none.
    const DailyChallengeResult* GetDailyChallengeResult(const std::string& leaderboardId) const {
        return profileData->GetDailyChallengeResult(leaderboardId);
    }
    // Replaces any earlier result for the id.
    void AddDailyChallengeResult(const std::string& leaderboardId, int score, int dayCount) {
        profileData->AddDailyChallengeResult(leaderboardId, score, dayCount);
    }
    bool HasMessageBeenViewed(int id) const { return profileData->HasMessageBeenViewed(id); }
    void MessageViewed(int id) { profileData->MessageViewed(id); }

    // ---- game-mode listeners ----
    void AddGameModeListener(IGameModeListener& listener);
    int GameModeListenerCount() const { return static_cast<int>(gameModeListeners.size()); }

    // ---- anti-addiction sub-profiles ----
    const std::vector<std::shared_ptr<AaProfileData>>& AllAaProfiles() const { return aaProfiles; }
    std::shared_ptr<AaProfileData> GetAaProfile(std::string_view id) const;
    std::shared_ptr<AaProfileData> GetOrCreateAaProfile(std::string_view id);
    void CreateNewAaProfile(std::shared_ptr<AaProfileData> profile);
    void DeleteAaProfile(const std::shared_ptr<AaProfileData>& profile);
    void SelectAaProfile(std::shared_ptr<AaProfileData> profile);
    void LogoutAaProfile();
    const std::shared_ptr<AaProfileData>& ActiveAaProfile() const { return activeAaProfile; }
    void SetActiveAaProfile(std::shared_ptr<AaProfileData> value) { activeAaProfile = std::move(value); }

    // ---- saved games ----
    // This device's saved game, as savegame.dat holds it; null when none.
    const GameArchive* LocalSavedGame() const { return localSavedGame.get(); }
    // A new archive is written to savegame.dat (and offered to the cloud) and kept; none deletes the file and
    // the cloud copy. False when the file could not be written or deleted: the profile then keeps what the
    // folder still holds (the previous archive on a failed write) and the file is left as it was. The same
    // archive again does nothing and answers true.
    bool SetLocalSavedGame(std::unique_ptr<GameArchive> value);
    // Forgets the local saved game and moves savegame.dat aside to "savegame.dat.unreadable", so that a saved
    // game which could not be resumed is neither lost nor tried again at every start.
    void SetAsideLocalSavedGame();
    // Saved games of other devices, one per device id.
    const std::vector<std::unique_ptr<GameArchive>>& ForeignSavedGames() const { return foreignSavedGames; }
    bool HasAnySavedGames() const { return localSavedGame || !foreignSavedGames.empty(); }
    // A saved game that cloud storage brought: this device's becomes the local one (not written), another
    // device's is kept when the platform can resume it.
    void AddSavedGame(std::unique_ptr<GameArchive> archive);
    void RemoveSavedGame(const std::string& deviceId);
    void DeleteArchivedGame(const GameArchive& archive);
    // Sets the local saved game without writing it or telling anyone.
    void SetCloudGameArchive(std::unique_ptr<GameArchive> archive) { localSavedGame = std::move(archive); }
    // savegame.dat read and checked; null (logged) when there is none or it cannot be resumed.
    std::unique_ptr<GameArchive> LoadGameArchive();
    // Writes the archive to savegame.dat (through a temporary file, so a failed write leaves the old one) and
    // offers it to the cloud; true only when the file was written.
    bool SaveGameArchive(const GameArchive& archive);
    // Resuming the local saved game: BeginResume marks the record on disk as being resumed once more (false when
    // there is none or the mark cannot be written), EndResume removes the mark once the resumed game has run (a
    // newer save or clearing the saved game removes it too). InterruptedResumeCount: how many earlier starts in a
    // row resumed the record on disk and never got the game running.
    bool BeginResume();
    int InterruptedResumeCount() const;
    bool HasInterruptedResume() const { return InterruptedResumeCount() > 0; }
    void EndResume();

    // ---- paths ----
    // Whether a file "accessCheck" can be made in the folder and removed again.
    static bool HasWriteAccessToFolder(const std::string& folder);
    // Where an earlier version kept a file: none in this build.
    static std::optional<std::string> GetLegacyPath(const std::string& path);
    // The path with the last occurrence of `component` replaced, or none when it does not occur.
    static std::optional<std::string> ReplacePathComponent(const std::string& path, std::string_view component,
                                                           std::string_view replacement);

    // How many times a local save, and a save of the profile file, were asked for.
    int SaveLocalCount() const { return saveLocalCount; }
    int SaveCount() const { return saveCount; }
    // Back to a fresh profile with no hooks and the environment's key (tests).
    void Reset();

private:
    Profile();

    void NotifyGameModeListeners();
    // Writes `json` enciphered to the file; logs and gives false on failure.
    bool WriteEnciphered(const char* fileName, const std::string& json);
    // Moves an existing file that did not read out of the way of later writes.
    void SetAside(std::string_view fileName);
    void NotifySavedGamesChanged();
    // Moves savegame.dat aside to its ".unreadable" name and drops its check file and resume mark.
    void SetAsideGameArchive();
    JSON::Tree LocalDictionary() const;
    void ReadLocal(const JSON::Dictionary& json);

    struct Registration {
        IGameModeListener* listener; // valid while `watch` is alive
        LifeWatch watch;
    };

    Hooks hooks;
    Cipher::Key cipherKey;
    bool hasLoadedLocal = false;
    bool hasLoadedRoaming = false;
    // A file that did not read and could not be moved aside: never written over in this run.
    bool localFileProtected = false;
    bool roamingFileProtected = false;
    FxSupport fxSupport = FxSupport::Unknown;
    bool areLegacyHapticsDisabled = false;
    std::optional<JSON::Dictionary> localSource; // the local file as read, for the members we do not know
    std::vector<std::shared_ptr<AaProfileData>> aaProfiles;
    std::shared_ptr<AaProfileData> activeAaProfile;
    std::unique_ptr<ProfileData> profileData;
    std::unique_ptr<GameArchive> localSavedGame;
    // CRC-32 of the record savegame.dat holds, as this run read or wrote it; none when unknown.
    std::optional<std::uint32_t> localSavedGameChecksum;
    std::vector<std::unique_ptr<GameArchive>> foreignSavedGames;
    std::vector<Registration> gameModeListeners;
    int saveLocalCount = 0;
    int saveCount = 0;
};
