/*
 * Keeps the player's settings, progress and saved game in memory and moves them between the
 * persistent data folder, the cloud hooks and the rest of the game. LoadLocal has to run before
 * LoadRoaming, since the old haptics switch found by the first is applied after the merge in the
 * second. Neither profile file is written until its load has run, nor when an unreadable one could
 * not be moved aside. Both are enciphered JSON; the saved game is a binary record kept through
 * GameArchiveFile, and its checksum ties it to the resume marker.
 */
#include "save/Profile.h"

#include "base/BinaryReader.h"
#include "base/BinaryWriter.h"
#include "base/BuildFlags.h"
#include "base/Debug.h"
#include "base/JSONTree.h"
#include "content/AchievementDatabase.h"
#include "content/CityDatabase.h"
#include "engine/Engine.h"
#include "engine/Resources.h"
#include "save/GameArchiveFile.h"
#include "text/LocaleDatabase.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

// The edition's only locale.
constexpr const char* EditionLocaleId = "zh_CN";

// What a log may say of a profile text: its length and a digest, never the text.
std::string Describe(std::string_view text) {
    return std::to_string(text.size()) + " characters, digest " + Cipher::Digest(text);
}

int IntOr(const JSON::Value& value, int fallback) {
    const JSON::Tree* node = value.Raw();
    if (node == nullptr || !node->is_number_integer() || node->is_number_unsigned()) {
        return fallback;
    }
    const auto v = node->get<std::int64_t>();
    return v < INT32_MIN || v > INT32_MAX ? fallback : static_cast<int>(v);
}

} // namespace

// The engine must exist before the first call, because the constructor logs both paths and those
// ask Engine::Get for the storage folder.
Profile& Profile::Instance() {
    static Profile profile;
    // Content asks the profile for its display settings (content sits below save/).
    static const bool installed = [] {
        DisplayModes::Install(&profile);
        return true;
    }();
    (void)installed;
    return profile;
}

Profile::Profile() : cipherKey(KeyFromEnvironment()), profileData(std::make_unique<ProfileData>()) {
    Veldra::Debug::Log("Profile paths: {0}, {1}", LocalPath(), RoamingPath());
}

// Puts the same object back to its state before any load, without touching the files; unsaved
// changes are lost. Hooks and listeners have to be installed again afterwards, and both loads have
// to run before Save or SaveLocal will write.
void Profile::Reset() {
    hooks = Hooks();
    cipherKey = KeyFromEnvironment();
    hasLoadedLocal = false;
    hasLoadedRoaming = false;
    localFileProtected = false;
    roamingFileProtected = false;
    fxSupport = FxSupport::Unknown;
    areLegacyHapticsDisabled = false;
    aaProfiles.clear();
    activeAaProfile.reset();
    localSource.reset();
    profileData = std::make_unique<ProfileData>();
    localSavedGame.reset();
    localSavedGameChecksum.reset();
    foreignSavedGames.clear();
    gameModeListeners.clear();
    saveLocalCount = 0;
    saveCount = 0;
    ScreenWidth = -1;
    ScreenHeight = -1;
    DisplayIndex = -1;
    IsScreenWindowedValue = -1;
}

// An unset or empty variable selects the default key silently, an unusable one with a warning.
// Files written under one key do not read back under another, so changing the variable sends the
// existing profile files to SetAside at the next load.
Cipher::Key Profile::KeyFromEnvironment() {
    if (const char* text = std::getenv(CipherKeyVariable); text != nullptr && *text != '\0') {
        if (std::optional<Cipher::Key> key = Cipher::KeyFromText(text)) {
            return *key;
        }
        Veldra::Debug::LogWarning("Profile: {0} is not eight ASCII characters; using the default key.",
                                  CipherKeyVariable);
    }
    // The result is dereferenced unchecked, so DefaultCipherKey must stay a text that KeyFromText
    // accepts.
    return *Cipher::KeyFromText(DefaultCipherKey);
}

std::string Profile::LocalPath() const {
    return Engine::Get().GetStorage().Folder() + "/" + LocalFileName;
}
std::string Profile::RoamingPath() const {
    return Engine::Get().GetStorage().Folder() + "/" + RoamingFileName;
}
std::string Profile::ArchivePath() const {
    return Engine::Get().GetStorage().Folder() + "/" + ArchiveFileName;
}

// ---- the cipher ----

std::string Profile::Encipher(std::string_view json) const {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(json.data());
    // Decipher passes the same two key arguments; changing one side alone would make stored files
    // unreadable. Hexadecimal doubles the size, 16 enciphered bytes becoming 32 digits, and
    // MaxFileBytes is measured on that longer text.
    return Cipher::ToHex(Cipher::EncryptDesCbc(cipherKey, cipherKey, std::span(bytes, json.size())));
}

// Undoes Encipher in reverse order, hexadecimal first, then the cipher. `error` is set only when
// nothing is returned.
std::optional<std::string> Profile::Decipher(std::string_view stored, std::string& error) const {
    std::optional<std::vector<std::uint8_t>> bytes = Cipher::FromHex(stored);
    if (!bytes) {
        error = "The text is not hexadecimal.";
        return std::nullopt;
    }
    std::optional<std::vector<std::uint8_t>> plain = Cipher::DecryptDesCbc(cipherKey, cipherKey, *bytes);
    if (!plain) {
        error = "The data is not a whole number of blocks or its padding is bad.";
        return std::nullopt;
    }
    return std::string(plain->begin(), plain->end());
}

// ---- reading ----

std::optional<JSON::Dictionary> Profile::LoadJSONDictionary(std::string_view fileName) {
    Storage& storage = Engine::Get().GetStorage();
    const std::string path = storage.PathOf(fileName);
    Veldra::Debug::Log("Profile: Loading profile JSON '{0}'.", path);
    // A missing file is the normal first run: it returns nothing, like an unreadable one, but no
    // file is set aside and no protection flag is raised, so the next save may create it.
    if (path.empty() || !storage.Exists(fileName)) {
        Veldra::Debug::Log("Profile: Profile not found.");
        return std::nullopt;
    }
    std::error_code ec;
    // The size is tested before the contents are read, so an oversized file is not brought into
    // memory and the log can name its length. A path whose size cannot be told, such as a folder,
    // fails here as well.
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec || size > MaxFileBytes) {
        Veldra::Debug::Log("Profile: Failed to read.\n{0}", ec ? ec.message()
                                                               : "The file holds " + std::to_string(size) +
                                                                     " bytes, more than " +
                                                                     std::to_string(MaxFileBytes) + ".");
        SetAside(fileName);
        return std::nullopt;
    }
    std::optional<std::string> stored = storage.ReadText(fileName, MaxFileBytes);
    if (!stored) {
        Veldra::Debug::Log("Profile: Failed to read.\n{0}", std::strerror(errno));
        SetAside(fileName);
        return std::nullopt;
    }
    std::string error;
    std::optional<std::string> json = Decipher(*stored, error);
    if (json) {
        if (std::optional<JSON::Dictionary> dictionary = JSON::ToDictionary(JSON::LoadFromStringQuietly(*json))) {
            return dictionary;
        }
        Veldra::Debug::Log("Profile: Unable to parse profile data '{0}'.", Describe(*stored));
    } else {
        Veldra::Debug::Log("Profile: Unable to parse profile data '{0}'.\n{1}", Describe(*stored), error);
    }
    // Reached when the text does not decipher and when it deciphers to something other than a JSON
    // object. Moving the file away keeps its data from being replaced by the next save.
    SetAside(fileName);
    return std::nullopt;
}

// Renames the file by adding UnreadableSuffix. A file kept earlier under that name is replaced, so
// only the latest unreadable one survives.
void Profile::SetAside(std::string_view fileName) {
    Storage& storage = Engine::Get().GetStorage();
    const std::string from = storage.PathOf(fileName);
    const std::string to = from + UnreadableSuffix;
    std::error_code ec;
    std::filesystem::rename(from, to, ec);
    if (ec) {
        Veldra::Debug::LogWarning("Profile: Unable to move the unreadable file '{0}' aside; it will not be written "
                                  "over.\n{1}",
                                  from, ec.message());
        // The bad file is still in place, so saving to it is blocked: SaveLocal and Save test
        // these flags, which stay set until Reset.
        if (fileName == LocalFileName) {
            localFileProtected = true;
        } else if (fileName == RoamingFileName) {
            roamingFileProtected = true;
        }
        return;
    }
    Veldra::Debug::Log("Profile: Kept the unreadable file as '{0}'.", to);
}

bool Profile::LoadLocal() {
    if (hasLoadedLocal) {
        return true;
    }
    // Set before the read, whatever its outcome: a missing file must not keep SaveLocal from
    // writing the first one. It also makes later calls return true at once, which matters because
    // ReadLocal appends to aaProfiles and a second pass would list each sub-profile twice.
    hasLoadedLocal = true;
    std::optional<JSON::Dictionary> json = LoadJSONDictionary(LocalFileName);
    if (!json) {
        return false;
    }
    // The whole dictionary is kept because LocalDictionary starts from it when writing, and so
    // carries over members that ReadLocal does not look at.
    localSource = *json;
    ReadLocal(*json);
    return true;
}

// Each member is optional, and an absent one leaves its field as it was. The resolution is taken
// only as a pair; an array of any other length is ignored.
void Profile::ReadLocal(const JSON::Dictionary& json) {
    if (std::optional<JSON::Array> resolution = json.GetArray("screenResolution");
        resolution && resolution->Count() == 2) {
        ScreenWidth = IntOr(resolution->Item(0), 0);
        ScreenHeight = IntOr(resolution->Item(1), 0);
    }
    if (json.ContainsKey("screenWindowed")) {
        IsScreenWindowedValue = IntOr(json.Item("screenWindowed"), 0);
    }
    if (json.ContainsKey("fxSupport")) {
        std::optional<std::string> name = json.GetString("fxSupport");
        // A missing string and an unknown name both end as an empty value, which equals neither
        // Testing nor any other setting and so falls through to Unknown.
        std::optional<FxSupport> value = name ? EnumParse<FxSupport>(*name) : std::nullopt;
        if (value == FxSupport::Testing) {
            // The last run switched the effect on and never reached the next frame.
            Veldra::Debug::Log("Profile: Encountered FxSupport.Testing; assuming system is incompatible.");
            fxSupport = FxSupport::Unsupported;
        } else if (value) {
            fxSupport = *value;
        } else {
            Veldra::Debug::Log("Profile: Unknown FxSupport; testing the system again.");
            fxSupport = FxSupport::Unknown;
        }
    }
    if (json.ContainsKey("displayIndex")) {
        DisplayIndex = IntOr(json.Item("displayIndex"), 0);
    }
    if (json.ContainsKey("haptic")) {
        if (json.GetBool("haptic")) {
            areLegacyHapticsDisabled = false;
        } else {
            // Applied to the roaming record once it has been merged (LoadRoaming): a change made to the fresh
            // record now would stamp it later than the stored one, and the merge would drop every stored setting.
            areLegacyHapticsDisabled = true;
        }
    }
    if (std::optional<JSON::Array> entries = json.GetArray("aaProfiles")) {
        if (entries->Count() > MaxStoredAaProfiles) {
            Veldra::Debug::LogWarning("Profile: Reading the first {0} of {1} anti-addiction profiles.",
                                      MaxStoredAaProfiles, entries->Count());
        }
        // The limit counts entries looked at, not profiles kept. With a limit of 3 and a malformed
        // second entry, two profiles are kept and the fourth entry is not read in its place.
        const int count = std::min(entries->Count(), MaxStoredAaProfiles);
        for (int i = 0; i < count; ++i) {
            if (std::optional<JSON::Dictionary> entry = entries->GetDictionary(i)) {
                if (std::shared_ptr<AaProfileData> profile = AaProfileData::FromJSON(*entry)) {
                    aaProfiles.push_back(std::move(profile));
                }
            }
        }
    }
}

// Returns true only when a stored profile was merged. An exhibition build leaves before
// hasLoadedRoaming is set, so Save refuses to write there for the whole run.
bool Profile::LoadRoaming() {
    if (BuildFlags::IsExhibition) {
        profileData->ResetTips();
        return false;
    }
    // Set before the file is read, so a first run without a profile can still save one. If the
    // file turns out unreadable and cannot be moved, roamingFileProtected blocks saving instead.
    hasLoadedRoaming = true;
    localSavedGame = LoadGameArchive();
    bool merged = false;
    if (std::optional<JSON::Dictionary> json = LoadJSONDictionary(RoamingFileName)) {
        std::unique_ptr<ProfileData> stored = ProfileData::FromJSON(*json);
        // The stored record is merged into the one in memory instead of replacing it, so the
        // ProfileData object that already exists stays in use.
        profileData->Merge(*stored);
        merged = true;
    }
    if (areLegacyHapticsDisabled) {
        profileData->SetAreHapticsEnabled(false);
    }
    // The locale and the volume are passed on only after the merge, when the record holds the
    // stored choices; earlier they would announce the defaults.
    if (const std::optional<std::string>& locale = profileData->LocaleId()) {
        LocaleDatabase::Instance().SetCurrentLocaleId(*locale);
    }
    if (hooks.updateVolume) {
        hooks.updateVolume();
    }
    return merged;
}

// ---- writing ----

bool Profile::WriteEnciphered(const char* fileName, const std::string& json) {
    Storage& storage = Engine::Get().GetStorage();
    const std::string stored = Encipher(json);
    // Cleared so that a failure which sets no errno is not reported with the text of some older
    // error.
    errno = 0;
    if (!storage.WriteAtomic(fileName, stored)) {
        // Copied at once, because the logging calls that follow may change errno.
        const int error = errno;
        Veldra::Debug::LogWarning("Profile: Unable to save stream '{0}'.", storage.PathOf(fileName));
        Veldra::Debug::LogWarning("{0}", error != 0 ? std::strerror(error) : "The file could not be replaced.");
        return false;
    }
    return true;
}

// saveCount counts the calls, including those refused below. The result speaks for the local file
// alone; a cloud copy that was not taken is only logged by SaveToCloud.
bool Profile::Save() {
    ++saveCount;
    // Writing before the load would replace the stored progress with a fresh record. The refusal
    // comes before SaveToCloud, so the cloud copy is spared too.
    if (!hasLoadedRoaming || roamingFileProtected) {
        Veldra::Debug::LogWarning("Profile: Not saving '{0}': the stored profile has not been read in this run.",
                                  RoamingPath());
        return false;
    }
    // Without the replace handler, dump throws on text that is not valid UTF-8; here bad bytes
    // become the replacement character and the save goes on.
    const std::string json = profileData->ToDictionary().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    Veldra::Debug::Log("Profile: Saving profile, {0}.", Describe(json));
    SaveToCloud(json);
    return WriteEnciphered(RoamingFileName, json);
}

// Save passes the text it has already built; without an argument the record is turned into text
// here. A platform with no cloud hook counts as success, so false means that the text was empty or
// the hook refused it.
bool Profile::SaveToCloud(std::optional<std::string> json) {
    if (!json) {
        json = profileData->ToDictionary().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
    if (json->empty()) {
        return false;
    }
    if (!hooks.writeProfileToCloud) {
        return true;
    }
    if (!hooks.writeProfileToCloud(ProfileData::ToUtf16(*json))) {
        Veldra::Debug::LogWarning("Profile: The platform did not take the profile for the cloud.");
        return false;
    }
    return true;
}

JSON::Tree Profile::LocalDictionary() const {
    // Members this version does not know stay in their place; the old haptics switch is read once, never kept.
    JSON::Tree tree = localSource ? localSource->Raw() : JSON::Tree::object();
    tree.erase("haptic");
    tree["screenResolution"] = JSON::Tree::array({ScreenWidth, ScreenHeight});
    tree["screenWindowed"] = IsScreenWindowedValue;
    tree["displayIndex"] = DisplayIndex;
    tree["fxSupport"] = EnumName(fxSupport);
    // The list is rebuilt from memory, so a deleted sub-profile also disappears from the file.
    JSON::Tree entries = JSON::Tree::array();
    for (const auto& profile : aaProfiles) {
        entries.push_back(profile->ToJSON());
    }
    tree["aaProfiles"] = std::move(entries);
    return tree;
}

bool Profile::SaveLocal() {
    ++saveLocalCount;
    // The same guard as in Save, with the local file's own flags: settings that were never read
    // must not be replaced by defaults.
    if (!hasLoadedLocal || localFileProtected) {
        Veldra::Debug::LogWarning("Profile: Not saving '{0}': the stored settings have not been read in this run.",
                                  LocalPath());
        return false;
    }
    return WriteEnciphered(LocalFileName,
                           LocalDictionary().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

// Merges both ways. The cloud's copy first goes into ours and whoever depends on a changed setting
// is told; then ours goes into the cloud's to find out whether the cloud lacks anything.
bool Profile::MergeCloudProfile(ProfileData& cloud) {
    // Taken before the merge, since afterwards there is nothing left to compare with. The mode is
    // read through GetGameMode, so a build fixed to CLASSIC sees no change and tells no listener.
    const bool night = profileData->IsNightModeOn();
    const bool colorblind = profileData->IsColorblindModeOn();
    const GameMode mode = GetGameMode();
    profileData->Merge(cloud);
    if (GetGameMode() != mode) {
        NotifyGameModeListeners();
    }
    if ((night != profileData->IsNightModeOn() || colorblind != profileData->IsColorblindModeOn()) &&
        hooks.themeChanged) {
        hooks.themeChanged();
    }
    // The language is left alone while a game is running. A missing isInGame hook counts as not
    // being in a game.
    if (!(hooks.isInGame && hooks.isInGame())) {
        if (const std::optional<std::string>& locale = profileData->LocaleId()) {
            LocaleDatabase::Instance().SetCurrentLocaleId(*locale);
        }
    }
    if (hooks.profileChanged) {
        hooks.profileChanged();
    }
    // Changes here mean that this device held something the cloud copy did not, so the merged
    // record is sent up. When the cloud copy gains nothing there is no upload, which keeps two
    // devices from answering each other's uploads without end.
    if (cloud.Merge(*profileData) == MergeResult::Changes) {
        SaveToCloud();
    }
    return true;
}

// ---- settings ----

GameMode Profile::GetGameMode() const {
    return BuildFlags::IsExpo ? GameMode::CLASSIC : profileData->GetGameMode();
}

void Profile::SetGameMode(GameMode value) {
    // Compared with the stored mode, not with GetGameMode, which is CLASSIC throughout an Expo
    // build. There the record can still change, and the listeners are then told CLASSIC.
    if (value == profileData->GetGameMode()) {
        return;
    }
    profileData->SetGameMode(value);
    NotifyGameModeListeners();
}

void Profile::SetIsNightModeOn(bool value) {
    // Setting the value it already has neither touches the record nor calls themeChanged; the
    // colour-blind setter works the same way.
    if (value == profileData->IsNightModeOn()) {
        return;
    }
    profileData->SetIsNightModeOn(value);
    if (hooks.themeChanged) {
        hooks.themeChanged();
    }
}

void Profile::SetIsColorblindModeOn(bool value) {
    if (value == profileData->IsColorblindModeOn()) {
        return;
    }
    profileData->SetIsColorblindModeOn(value);
    if (hooks.themeChanged) {
        hooks.themeChanged();
    }
}

void Profile::SetVolume(int value) {
    // Unlike the theme setters this one does not compare first, so updateVolume runs on every
    // call, even with an unchanged volume.
    profileData->SetVolume(value);
    if (hooks.updateVolume) {
        hooks.updateVolume();
    }
}

bool Profile::ShowFriends() const {
    // The player's wish counts only where the platform has a social leaderboard; without the hook
    // the answer is false, while the stored wish stays untouched.
    return profileData->ShowFriends() && hooks.hasSocialLeaderboard && hooks.hasSocialLeaderboard();
}

bool Profile::HasPlayedTutorial() const {
    return !BuildFlags::IsExpo && profileData->HasPlayedTutorial();
}

void Profile::SetLocaleId(const std::optional<std::string>&) {
    // The argument is ignored: whatever locale is asked for, the edition's own is stored in the
    // record and made current.
    profileData->SetLocaleId(std::string(EditionLocaleId));
    LocaleDatabase::Instance().SetCurrentLocaleId(EditionLocaleId);
}

// Saves at once, because the value has to outlive a crash. A caller about to try the effect stores
// Testing first and the outcome once a frame has been reached; if the run dies in between,
// ReadLocal finds Testing and settles on Unsupported.
void Profile::SetFxSupport(FxSupport value) {
    fxSupport = value;
    Veldra::Debug::Log("Profile: Setting FxSupport to {0} on frame {1}.", value, Engine::Get().Time().FrameCount());
    SaveLocal();
}

// ---- forwarded ----

bool Profile::IsTipRequired(std::string_view tipClass) const {
    // These two tips are never shown as required, whatever the record says about them.
    if (tipClass == "FAQTip" || tipClass == "AchievementModeIconTip") {
        return false;
    }
    return profileData->IsTipRequired(tipClass);
}

void Profile::SetTipRequired(std::string_view tipClass, bool isRequired) {
    // The record reports whether anything changed, so repeating the same value does not write the
    // file again.
    if (profileData->SetTipRequired(tipClass, isRequired)) {
        Save();
    }
}

void Profile::RecordGame(const std::string& cityId, GameMode mode, int numTrips, int peakAverageTrips, int duration,
                         int playTime) {
    profileData->RecordGame(cityId, mode, numTrips, peakAverageTrips, duration, playTime);
    Save();
}

namespace {

// A city is unlocked in a mode when it needs no achievement there, when one of those it names is complete (shown
// or not hidden), or when it is a user-made map.
bool IsCityUnlocked(const CityDefinition& city, GameMode mode, ProfileData& record) {
    if (BuildFlags::IsExhibition) {
        return true;
    }
    // The mode is used directly as an index, so RequiredAchievements needs an entry for each
    // GameMode value in numeric order.
    const std::vector<std::string>& required = city.RequiredAchievements()[static_cast<std::size_t>(mode)];
    if (required.empty()) {
        return true;
    }
    for (const std::string& id : required) {
        if (record.IsAchievementCompleted(id, false)) {
            return true;
        }
    }
    return city.IsUgc();
}

} // namespace

// Completes the achievement in the record, flags the cities this opens, then offers it to the
// platform. The platform part runs even when the record was already complete, so an award that did
// not go through before is tried again on the next call.
void Profile::CompleteAchievement(std::string_view id, bool markAsNewlyUnlocked, bool ignoreHidden) {
    Achievement& record = profileData->GetOrCreateAchievement(id);
    if (!record.IsComplete(ignoreHidden)) {
        Veldra::Debug::Log("Profile: Completing achievement {0} locally.", record.Id());
        // The cities this achievement unlocks, per mode, that are still locked.
        std::vector<std::pair<GameMode, const CityDefinition*>> locked;
        for (GameMode mode : {GameMode::CLASSIC, GameMode::ZEN, GameMode::EXTREME, GameMode::SANDBOX}) {
            for (const auto& city : CityDatabase::Instance().Cities()) {
                // Collected before the record changes, since afterwards a city opened just now
                // looks like one that was open all along. If a city needs A or B and B is already
                // complete, completing A does not list it, and it is not flagged as new.
                if (city->IsDependentOnAchievement(mode, record.Id()) && !IsCityUnlocked(*city, mode, *profileData)) {
                    locked.emplace_back(mode, city.get());
                }
            }
        }
        record.SetComplete(ignoreHidden);
        if (markAsNewlyUnlocked) {
            for (const auto& [mode, city] : locked) {
                // Asked again after the completion, so that a city which is still locked does not
                // get the flag.
                if (IsCityUnlocked(*city, mode, *profileData)) {
                    profileData->GetCityProfile(city->Id()).SetNewlyUnlocked(mode, true);
                }
            }
        }
        profileData->DataChanged();
    }
    // Only a defined, built-in achievement has anything for the platform to award.
    const AchievementDefinition* definition = AchievementDatabase::Instance().Item(record.Id());
    if (!definition) {
        Veldra::Debug::LogWarning("Profile: No achievement {0} is defined; it is completed on this device only.",
                                  record.Id());
        return;
    }
    if (definition->IsUgc()) {
        return;
    }
    // The hook's answer is stored as the awarded mark: false leaves the achievement to be offered
    // again, true ends the attempts.
    if (!record.IsAwardedOnPlatform() && hooks.completeAchievementOnPlatform) {
        Veldra::Debug::Log("Profile: Completing achievement {0} remotely.", record.Id());
        record.SetIsAwardedOnPlatform(hooks.completeAchievementOnPlatform(record, markAsNewlyUnlocked));
    }
}

// ---- listeners ----

void Profile::AddGameModeListener(IGameModeListener& listener) {
    // The watch taken here is how NotifyGameModeListeners learns whether the plain pointer beside
    // it still leads to a living listener; entries of dead ones are dropped there.
    gameModeListeners.push_back(Registration{&listener, listener.GameModeWatch()});
}

void Profile::NotifyGameModeListeners() {
    // A listener may register others while it is told; they wait for the next change.
    const std::size_t count = gameModeListeners.size();
    // `i` counts the entries handled and `kept` is the position of the next one. With listeners A,
    // B, C and B dead: A is told and kept becomes 1; B is erased and kept stays 1; C, now at
    // position 1, is told. Listeners added meanwhile sit behind these and are not reached.
    for (std::size_t i = 0, kept = 0; i < count; ++i) {
        // A copy, not a reference: a listener that registers another may make the vector
        // reallocate while this entry is in use.
        Registration registration = gameModeListeners[kept];
        if (!registration.watch.IsAlive()) {
            gameModeListeners.erase(gameModeListeners.begin() + static_cast<std::ptrdiff_t>(kept));
            continue;
        }
        ++kept;
        registration.listener->HandleGameModeChanged(GetGameMode());
    }
}

// ---- anti-addiction sub-profiles ----

std::shared_ptr<AaProfileData> Profile::GetAaProfile(std::string_view id) const {
    for (const auto& profile : aaProfiles) {
        if (profile->Id() == id) {
            return profile;
        }
    }
    return nullptr;
}

// A profile created here is only added to the list in memory; it reaches the file with the next
// SaveLocal.
std::shared_ptr<AaProfileData> Profile::GetOrCreateAaProfile(std::string_view id) {
    if (std::shared_ptr<AaProfileData> found = GetAaProfile(id)) {
        return found;
    }
    aaProfiles.push_back(std::make_shared<AaProfileData>(id));
    return aaProfiles.back();
}

void Profile::CreateNewAaProfile(std::shared_ptr<AaProfileData> profile) {
    // Marked as saved before it joins the list. The id is not looked up first, so a caller unsure
    // whether it exists uses GetOrCreateAaProfile instead.
    profile->SetIsSaved(true);
    aaProfiles.push_back(std::move(profile));
}

void Profile::DeleteAaProfile(const std::shared_ptr<AaProfileData>& profile) {
    // Searched before anything is reset: `profile` may be a reference to activeAaProfile itself,
    // which the reset below would empty.
    auto found = std::find(aaProfiles.begin(), aaProfiles.end(), profile);
    Veldra::Debug::Assert(found != aaProfiles.end(), "Profile: Deleting an anti-addiction profile not in the list.");
    if (activeAaProfile == profile) {
        activeAaProfile.reset();
    }
    // Tested again after the Assert, because erasing the end position is undefined should the
    // Assert return.
    if (found != aaProfiles.end()) {
        aaProfiles.erase(found);
    }
    SaveLocal();
}

// The old profile is logged out before the new one is logged in, so the service never sees two at
// once. Null only logs out. Selecting also stamps the time of last play, which SaveLocal then
// writes along with the list.
void Profile::SelectAaProfile(std::shared_ptr<AaProfileData> profile) {
    if (activeAaProfile && hooks.antiAddictionLogout) {
        hooks.antiAddictionLogout();
    }
    activeAaProfile = std::move(profile);
    if (activeAaProfile) {
        if (hooks.antiAddictionLogin) {
            hooks.antiAddictionLogin(activeAaProfile->Id());
        }
        activeAaProfile->UpdateLastPlayedTimestamp();
    }
    SaveLocal();
}

void Profile::LogoutAaProfile() {
    if (activeAaProfile) {
        // Editing ends while the profile is still active; after the call below activeAaProfile is
        // null.
        activeAaProfile->SetIsEditing(false);
    }
    SelectAaProfile(nullptr);
}

// ---- saved games ----

std::unique_ptr<GameArchive> Profile::LoadGameArchive() {
    if (BuildFlags::IsExpo) {
        return nullptr;
    }
    Storage& storage = Engine::Get().GetStorage();
    const std::string path = ArchivePath();
    // Cleared first and set again only on full success, so that a checksum left from an earlier
    // file cannot tie a resume marker to the wrong record.
    localSavedGameChecksum.reset();
    GameArchiveFile::Contents contents = GameArchiveFile::Read(storage);
    switch (contents.status) {
    case GameArchiveFile::ReadStatus::Missing:
        // No earlier version kept its saved game anywhere else (GetLegacyPath), so there is nothing to open.
        Veldra::Debug::Log("Profile: Attempting to open game archive from legacy path.");
        Veldra::Debug::Log("Profile: Failed to open game archive from local path {0}.", path);
        return nullptr;
    case GameArchiveFile::ReadStatus::Unreadable:
        Veldra::Debug::Log("Profile: Failed to open game archive from local path {0}.", path);
        SetAsideGameArchive();
        return nullptr;
    case GameArchiveFile::ReadStatus::Damaged:
        Veldra::Debug::Log("Profile: Opened game archive at local path {0}.", path);
        Veldra::Debug::LogWarning("Profile: The game archive is damaged: its size and checksum are none that "
                                  "were written to it.");
        Veldra::Debug::Log("Profile: Failed to load game archive.");
        SetAsideGameArchive();
        return nullptr;
    case GameArchiveFile::ReadStatus::Read:
        break;
    }
    Veldra::Debug::Log("Profile: Opened game archive at local path {0}.", path);
    // The bytes match the check file, or no check file names any. Either way the record's own
    // checks still decide whether they form a game.
    BinaryReader reader(contents.bytes);
    std::unique_ptr<GameArchive> archive = GameArchive::FromStream(reader);
    if (!archive) {
        Veldra::Debug::Log("Profile: Failed to load game archive.");
        SetAsideGameArchive();
        return nullptr;
    }
    if (!archive->City() || !archive->City()->Definition()) {
        Veldra::Debug::Log("Profile: Failed to load game archive, definition could not be found. You may have "
                           "uninstalled the map.");
        // Kept aside: the map may come back.
        SetAsideGameArchive();
        return nullptr;
    }
    Veldra::Debug::Log("Profile: Loaded game archive.");
    // BeginResume and InterruptedResumeCount identify the saved game by this checksum; without it
    // no resume can be marked.
    localSavedGameChecksum = contents.checksum;
    return archive;
}

void Profile::SetAsideGameArchive() {
    // The file is leaving its place, so the checksum, the check file and the marker must go with
    // it; left behind, they would describe a record that is no longer there.
    localSavedGameChecksum.reset();
    SetAside(ArchiveFileName);
    GameArchiveFile::ForgetSideFiles(Engine::Get().GetStorage());
}

bool Profile::SaveGameArchive(const GameArchive& archive) {
    BinaryWriter writer(64 * 1024);
    // The whole record is built in memory first, so an incomplete archive reaches neither the
    // cloud nor the disk and the previous saved game stays as it was.
    if (!archive.ToStream(writer)) {
        Veldra::Debug::LogWarning("Profile: The game archive is incomplete and was not written.");
        return false;
    }
    // The cloud copy is an extra: if it is not wanted or fails, the local write goes ahead all the
    // same and alone decides the result.
    if (hooks.canStoreArchivesInCloud && hooks.canStoreArchivesInCloud() && hooks.writeGameArchiveToCloud &&
        hooks.writeGameArchiveToCloud(writer.Bytes())) {
        Veldra::Debug::Log("Profile: Archived game to cloud.");
    }
    Storage& storage = Engine::Get().GetStorage();
    errno = 0;
    if (!GameArchiveFile::Write(storage, writer.Bytes())) {
        const int error = errno;
        Veldra::Debug::LogWarning("Profile: Unable to write archive.");
        Veldra::Debug::LogWarning("{0}", error != 0 ? std::strerror(error) : "The file could not be replaced.");
        return false;
    }
    // Taken from the very bytes that were written, so it equals the checksum LoadGameArchive would
    // get from this file.
    localSavedGameChecksum = GameArchiveFile::Checksum(writer.Bytes().data(), writer.Size());
    Veldra::Debug::Log("Profile: Archive game to local path {0}.", ArchivePath());
    return true;
}

// False when no saved game has been loaded or written in this run, or when the marker cannot be
// written. The order is InterruptedResumeCount, then BeginResume, then EndResume once the game
// runs; counting after BeginResume would include the resume just starting.
bool Profile::BeginResume() {
    return localSavedGameChecksum && GameArchiveFile::MarkResuming(Engine::Get().GetStorage(), *localSavedGameChecksum);
}

int Profile::InterruptedResumeCount() const {
    return localSavedGameChecksum
               ? GameArchiveFile::InterruptedResumeCount(Engine::Get().GetStorage(), *localSavedGameChecksum)
               : 0;
}

void Profile::EndResume() {
    // The marker is removed without comparing checksums, which sets the count of failed resumes
    // back to 0.
    GameArchiveFile::ClearResuming(Engine::Get().GetStorage());
}

// Takes ownership. An archive is written and replaces the held one; null deletes the saved game
// here and in the cloud. The result tells whether the file on disk followed.
bool Profile::SetLocalSavedGame(std::unique_ptr<GameArchive> value) {
    if (value && value.get() == localSavedGame.get()) {
        return true;
    }
    // Nothing is held and nothing is on disk, so there is nothing to delete and no change to
    // announce. The file is tested too, because one can exist without having been loaded.
    if (!value && !localSavedGame && !Engine::Get().GetStorage().Exists(ArchiveFileName)) {
        return true;
    }
    bool done = true;
    if (value) {
        done = SaveGameArchive(*value);
        // After a failed write the earlier game stays in memory, matching the earlier record still
        // on disk, and the new one is dropped.
        if (done) {
            localSavedGame = std::move(value);
        }
    } else {
        if (hooks.deleteGameArchiveFromCloud) {
            hooks.deleteGameArchiveFromCloud(Device::Id());
        }
        if (!GameArchiveFile::Delete(Engine::Get().GetStorage())) {
            Veldra::Debug::Log("Profile: Failed to delete game archive.");
            Veldra::Debug::Log("{0}", std::strerror(errno));
            done = false;
        } else {
            localSavedGameChecksum.reset();
        }
        // The game leaves memory even when its file could not be deleted; the false result is then
        // the only sign that it may be found again at the next load.
        localSavedGame.reset();
    }
    NotifySavedGamesChanged();
    return done;
}

void Profile::SetAsideLocalSavedGame() {
    localSavedGame.reset();
    // The file is tested first, because renaming a missing one would only log a misleading
    // warning.
    if (Engine::Get().GetStorage().Exists(ArchiveFileName)) {
        SetAsideGameArchive();
    }
    NotifySavedGamesChanged();
}

// Sorts an archive by the device that made it and keeps at most one for each device. It changes
// memory only; SetLocalSavedGame is the call that writes to disk.
void Profile::AddSavedGame(std::unique_ptr<GameArchive> archive) {
    if (!archive) {
        return;
    }
    if (archive->DeviceId() == Device::Id()) {
        Veldra::Debug::Log("Adding new game archive as a local archive.");
        localSavedGame = std::move(archive);
    } else {
        // Archives of other devices are dropped without notice unless the platform can resume
        // them; a missing hook counts as no.
        if (!(hooks.canResumeForeignArchives && hooks.canResumeForeignArchives())) {
            return;
        }
        Veldra::Debug::Log("Adding new game archive as a foreign archive from device {0}.", archive->DeviceId());
        auto same = std::find_if(foreignSavedGames.begin(), foreignSavedGames.end(),
                                 [&](const auto& held) { return held->DeviceId() == archive->DeviceId(); });
        if (same != foreignSavedGames.end()) {
            *same = std::move(archive);
        } else {
            foreignSavedGames.push_back(std::move(archive));
        }
    }
    NotifySavedGamesChanged();
}

// `deviceId` must not be a string inside a held archive, since the first reset may destroy it
// before the foreign list is searched. Listeners are told once, however many archives went, and
// not at all when none matched.
void Profile::RemoveSavedGame(const std::string& deviceId) {
    bool removed = false;
    if (localSavedGame && localSavedGame->DeviceId() == deviceId) {
        localSavedGame.reset();
        if (GameArchiveFile::Delete(Engine::Get().GetStorage())) {
            localSavedGameChecksum.reset();
        }
        removed = true;
    }
    const std::size_t before = foreignSavedGames.size();
    std::erase_if(foreignSavedGames, [&](const auto& held) { return held->DeviceId() == deviceId; });
    removed = removed || foreignSavedGames.size() != before;
    if (removed) {
        NotifySavedGamesChanged();
    }
}

void Profile::DeleteArchivedGame(const GameArchive& archive) {
    // The archive may be one of ours, which the removal destroys.
    const std::string deviceId = archive.DeviceId();
    if (hooks.deleteGameArchiveFromCloud) {
        hooks.deleteGameArchiveFromCloud(deviceId);
    }
    RemoveSavedGame(deviceId);
}

void Profile::NotifySavedGamesChanged() {
    if (hooks.savedGamesChanged) {
        hooks.savedGamesChanged();
    }
}

// ---- paths ----

bool Profile::HasWriteAccessToFolder(const std::string& folder) {
    // Creates a real file and removes it again, as the only sure test of being able to write. A
    // file already called accessCheck in that folder would be emptied and deleted. A probe that
    // can be created but not removed also counts as no access.
    const std::filesystem::path probe = std::filesystem::path(folder) / "accessCheck";
    std::FILE* file = std::fopen(probe.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    std::fclose(file);
    std::error_code ec;
    return std::filesystem::remove(probe, ec) && !ec;
}

std::optional<std::string> Profile::GetLegacyPath(const std::string&) {
    return std::nullopt;
}

std::optional<std::string> Profile::ReplacePathComponent(const std::string& path, std::string_view component,
                                                         std::string_view replacement) {
    // The search runs from the end, so only the last match is replaced: in "/a/b/a", "a" with "c"
    // gives "/a/b/c". Searching for an empty text would match at the very end and append the
    // replacement, so it counts as not found.
    const std::size_t at = component.empty() ? std::string::npos : path.rfind(component);
    if (at == std::string::npos) {
        return std::nullopt;
    }
    std::string result = path;
    result.replace(at, component.size(), replacement);
    return result;
}
