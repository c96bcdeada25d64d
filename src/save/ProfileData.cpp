/*
 * Loads, edits, merges and saves one player's profile. FromJSON builds a record from a parsed
 * object, or from UTF-16 cloud bytes that it first turns into UTF-8 text, and ToDictionary lays
 * the current values over the object the record came from. Edits that change a setting go through
 * DataChanged, which stamps the record or, while Merge runs, only notes that something changed;
 * this lets Merge reuse the ordinary setters. One set of hooks, shared by all records, translates
 * achievement ids and names the current daily challenge, so it has to be in place before a load
 * that depends on it.
 */
#include "save/ProfileData.h"

#include "base/BuildFlags.h"
#include "base/Debug.h"
#include "base/JSONTree.h"
#include "base/Utf8.h"
#include "content/AchievementDatabase.h"
#include "text/LocaleDatabase.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace {

ProfileData::Hooks& HookStore() {
    // A function-local static is built on first use, so the store exists whichever caller comes
    // first, even during static initialisation.
    static ProfileData::Hooks hooks;
    return hooks;
}

// An integer member within 32 bits, else `fallback` (also for integers beyond 32 bits: a stored setting out of
// range is as unusable as one of the wrong type).
int IntOr(const JSON::Value& value, int fallback) {
    const JSON::Tree* node = value.Raw();
    if (node == nullptr || !node->is_number_integer() || node->is_number_unsigned()) {
        return fallback;
    }
    const auto v = node->get<std::int64_t>();
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
        return fallback;
    }
    return static_cast<int>(v);
}

// An integer member above 0 (of any width).
bool IsPositiveInteger(const JSON::Value& value) {
    const JSON::Tree* node = value.Raw();
    return node != nullptr && node->is_number_integer() && node->get<std::int64_t>() > 0;
}

// A boolean member's value; anything else reads as false.
bool BoolOr(const JSON::Value& value) {
    return JSON::ToBool(value);
}

// Reads a whole decimal number or gives 0. from_chars accepts no leading space or sign, and the
// end check rejects trailing text, so "12" gives 12 while "12a", "+12" and a number beyond 64 bits
// all give 0.
std::uint64_t ParseUnsigned(std::string_view text) {
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && !text.empty() ? value : 0;
}

// Bounds the cloud copy (UTF-16 bytes) that FromJSON decodes.
constexpr std::size_t MaxCloudBytes = 16u * 1024 * 1024;

} // namespace

// Replaces all three hooks together; one left empty in the new value is cleared, not kept from
// before.
void ProfileData::SetHooks(Hooks value) {
    HookStore() = std::move(value);
}

const ProfileData::Hooks& ProfileData::GetHooks() {
    return HookStore();
}

ProfileData::ProfileData() : localeId(LocaleDatabase::Instance().DefaultLocaleId()) {}

// Leaves the locale unset, unlike the default constructor, so FromJSON can tell a record without a
// stored locale from one that has it, and SetLocaleId will accept the first value offered.
ProfileData::ProfileData(FromFile) {}

// ---- change marking and setters ----

void ProfileData::DataChanged() {
    // A merge must not stamp the current time, or the merged record would look later than both of
    // its sources. Merge settles the stamp itself once it is done.
    if (isMerging) {
        mergeResult = MergeResult::Changes;
    } else {
        utcTimestamp = ProfileTime::UtcNow();
    }
}

template <typename T> void ProfileData::SetIfDifferent(T& field, const T& value) {
    // The comparison protects the time stamp: storing an equal value again must not make this
    // record look later than another copy and so win the settings in Merge.
    if (field != value) {
        field = value;
        DataChanged();
    }
}

void ProfileData::SetGameMode(GameMode value) {
    SetIfDifferent(gameMode, value);
}
void ProfileData::SetIsNightModeOn(bool value) {
    SetIfDifferent(nightMode, value);
}
void ProfileData::SetIsColorblindModeOn(bool value) {
    SetIfDifferent(colorblindMode, value);
}
void ProfileData::SetIsSkippingTransitions(bool value) {
    SetIfDifferent(skippingTransitions, value);
}
void ProfileData::SetIsAudioOn(bool value) {
    SetIfDifferent(audio, value);
}
void ProfileData::SetIsAudioMinimal(bool value) {
    SetIfDifferent(isAudioMinimal, value);
}
void ProfileData::SetVolume(int value) {
    SetIfDifferent(volume, value);
}
void ProfileData::SetIsAssetPanelLocked(bool value) {
    SetIfDifferent(assetPanelLocked, value);
}
void ProfileData::SetShowFriends(bool value) {
    SetIfDifferent(showFriends, value);
}
void ProfileData::SetHasPlayedTutorial(bool value) {
    SetIfDifferent(hasPlayedTutorial, value);
}
void ProfileData::SetLastVersionRated(std::uint64_t value) {
    SetIfDifferent(lastVersionRated, value);
}
void ProfileData::SetNumGamesSinceRatingRequest(int value) {
    SetIfDifferent(numGamesSinceRatingRequest, value);
}
void ProfileData::SetNumGamesThatPassRatingCheck(int value) {
    SetIfDifferent(numGamesThatPassRatingCheck, value);
}

void ProfileData::SetAreHapticsEnabled(bool value) {
    // LocalDeviceData makes the entry when this device has none, and that alone does not mark the
    // record changed; only a different switch value does.
    DeviceProfileData& device = LocalDeviceData();
    if (device.AreHapticsEnabled() != value) {
        device.SetAreHapticsEnabled(value);
        DataChanged();
    }
}

void ProfileData::SetLocaleId(std::optional<std::string> value) {
    // With no locale stored there is nothing to compare, so whatever arrives is taken and counts
    // as a change, even none over none.
    if (!localeId) {
        localeId = std::move(value);
        DataChanged();
        return;
    }
    if (value && *value != *localeId) {
        localeId = std::move(value);
        DataChanged();
    }
}

// ---- tips, assets, cities ----

bool ProfileData::IsTipRequired(std::string_view tipClass) const {
    // The map's std::less<> comparison allows a search by string_view without building a
    // std::string.
    auto found = tips.find(tipClass);
    return found == tips.end() || !found->second;
}

bool ProfileData::SetTipRequired(std::string_view tipClass, bool isRequired) {
    auto found = tips.find(tipClass);
    // The map holds "seen", the opposite of "required", hence the negation:
    // SetTipRequired("NoLineTip", false) stores true, and IsTipRequired then answers false.
    if (found != tips.end() && found->second == !isRequired) {
        return false;
    }
    tips[std::string(tipClass)] = !isRequired;
    DataChanged();
    return true;
}

void ProfileData::ResetTips() {
    if (!tips.empty()) {
        tips.clear();
        DataChanged();
    }
}

bool ProfileData::HasAssetBeenChosen(AssetType type) const {
    auto found = chosenAssets.find(type);
    return found != chosenAssets.end() && found->second;
}

void ProfileData::SetAssetChosen(AssetType type) {
    // Indexing adds a false entry when the type is missing, so a missing type and one stored as
    // false take the same path.
    bool& chosen = chosenAssets[type];
    if (!chosen) {
        chosen = true;
        DataChanged();
    }
}

void ProfileData::ResetChosenAssets() {
    if (!chosenAssets.empty()) {
        chosenAssets.clear();
        DataChanged();
    }
}

CityProfile& ProfileData::GetCityProfile(const std::string& cityId) {
    // Even a lookup adds the city, and Merge takes a non-empty map as proof that the tutorial was
    // played, so use Cities() to look without adding. The reference stays valid while other cities
    // are added, as std::map does not move its elements.
    return cities[cityId];
}

void ProfileData::RecordGame(const std::string& cityId, GameMode mode, int numTrips, int peakAverageTrips, int duration,
                             int playTime) {
    // Only a game that alters the city's statistics for this mode stamps the record; otherwise the
    // time stamp stays as it was.
    if (GetCityProfile(cityId).GetStatistics(mode).RecordGame(numTrips, peakAverageTrips, duration, playTime) ==
        MergeResult::Changes) {
        DataChanged();
    }
}

// ---- daily results, achievements, messages, devices ----

void ProfileData::AddDailyChallengeResult(const std::string& leaderboardId, int score, int dayCount) {
    // Replaces an earlier result under the same id, whatever its score; combining two results is
    // left to Merge. The pruning that follows can drop this very entry if 14 later ones are
    // already held.
    dailyChallengeResults[leaderboardId] = DailyChallengeResult{score, dayCount};
    PruneDailyChallengeResults();
    DataChanged();
}

const DailyChallengeResult* ProfileData::GetDailyChallengeResult(const std::string& leaderboardId) const {
    auto found = dailyChallengeResults.find(leaderboardId);
    return found == dailyChallengeResults.end() ? nullptr : &found->second;
}

void ProfileData::PruneDailyChallengeResults() {
    // The ids are "daily_" and the date as year-month-day: text order is date order, and the map keeps it.
    while (dailyChallengeResults.size() > static_cast<std::size_t>(DailyChallengeHistorySize)) {
        dailyChallengeResults.erase(dailyChallengeResults.begin());
    }
    // Results dated after today's challenge are removed as well. upper_bound gives the first id
    // beyond today's, so today's own result stays. Without the hook, or before the challenge has
    // loaded, later results are kept.
    if (const auto& current = GetHooks().currentDailyChallengeId) {
        if (std::optional<std::string> today = current()) {
            dailyChallengeResults.erase(dailyChallengeResults.upper_bound(*today), dailyChallengeResults.end());
        }
    }
}

// Searches by the id as given, then by its translation. The pointer leads into the achievements
// vector, so adding a record, as GetOrCreateAchievement may do, can leave it dangling: use it at
// once and do not keep it.
Achievement* ProfileData::GetAchievement(std::string_view id) {
    auto find = [this](std::string_view wanted) -> Achievement* {
        for (Achievement& record : achievements) {
            if (record.Id() == wanted) {
                return &record;
            }
        }
        return nullptr;
    };
    if (Achievement* found = find(id)) {
        return found;
    }
    // Asked by an English or older id (the daily challenge's, say): the record is filed under the translated one.
    // A definition's own id is already the game's (and is asked for on every delivery: no translation then).
    const auto& fromStored = GetHooks().achievementIdFromStored;
    if (fromStored && !AchievementDatabase::Instance().ContainsAchievement(id)) {
        const std::string translated = fromStored(std::string(id));
        // An unchanged id was already searched for above, so a second pass could find nothing new.
        if (translated != id) {
            return find(translated);
        }
    }
    return nullptr;
}

Achievement& ProfileData::GetOrCreateAchievement(std::string_view id) {
    if (Achievement* found = GetAchievement(id)) {
        return *found;
    }
    const auto& fromStored = GetHooks().achievementIdFromStored;
    // The record is filed under the translated id, where GetAchievement looks for an older one.
    // Adding it does not mark the profile changed: Merge, for one, decides that from
    // MergeCompletion.
    achievements.emplace_back(fromStored ? fromStored(std::string(id)) : std::string(id));
    return achievements.back();
}

bool ProfileData::IsAchievementCompleted(std::string_view id, bool ignoreHidden) {
    const Achievement* record = GetAchievement(id);
    return record != nullptr && record->IsComplete(ignoreHidden);
}

bool ProfileData::HasMessageBeenViewed(int id) const {
    return std::find(viewedMessages.begin(), viewedMessages.end(), id) != viewedMessages.end();
}

void ProfileData::MessageViewed(int id) {
    if (!HasMessageBeenViewed(id)) {
        viewedMessages.push_back(id);
        DataChanged();
    }
}

DeviceProfileData& ProfileData::GetDeviceData(const std::string& deviceId) {
    return deviceSpecificData[deviceId];
}

// ---- reading ----

std::unique_ptr<ProfileData> ProfileData::FromJSON(const JSON::Dictionary& json) {
    // The constructor is private, which std::make_unique cannot reach, so the object is created
    // with new and owned at once.
    auto record = std::unique_ptr<ProfileData>(new ProfileData(FromFile{}));
    // Fields are assigned directly from here on, not through the setters: those would call
    // DataChanged, stamp the record with the time of loading and let an old file win the settings
    // in a merge.
    ProfileData& r = *record;
    r.sourceDictionary = json;
    r.playerId = json.GetString("playerId");
    if (std::optional<std::string> stamp = json.GetString("utcTimestamp")) {
        std::string error;
        if (auto ticks = ProfileTime::FromText(*stamp, error)) {
            r.utcTimestamp = *ticks;
        } else {
            // An unreadable stamp leaves the earliest time in place, so this record's settings
            // give way to those of a copy with a later stamp.
            Veldra::Debug::LogWarning("Could not parse timestamp! {0}", error);
        }
    }
    if (json.ContainsKey("mode")) {
        // Only the modes a player can choose are stored; anything else is no mode of this build.
        const int mode = IntOr(json.Item("mode"), 0);
        r.gameMode = mode >= 0 && mode < static_cast<int>(GameMode::PLAYABLE_COUNT) ? static_cast<GameMode>(mode)
                                                                                    : GameMode::CLASSIC;
    }
    // A missing key keeps the field's default, which matters for audio, the one switch here that
    // starts as true.
    auto readBool = [&json](std::string_view key, bool& field) {
        if (json.ContainsKey(key)) {
            field = BoolOr(json.Item(key));
        }
    };
    readBool("nightMode", r.nightMode);
    readBool("colorblindMode", r.colorblindMode);
    readBool("skippingTransitions", r.skippingTransitions);
    readBool("audio", r.audio);
    readBool("audioMinimal", r.isAudioMinimal);
    if (json.ContainsKey("volume")) {
        r.volume = IntOr(json.Item("volume"), 1);
    }
    readBool("assetPanelLocked", r.assetPanelLocked);
    readBool("friends", r.showFriends);
    readBool("tutorial", r.hasPlayedTutorial);
    if (std::optional<std::string> locale = json.GetString("locale");
        BuildFlags::IsLocaleSettingManual && locale && !locale->empty()) {
        r.localeId = std::move(*locale);
    }
    if (json.ContainsKey("lastVersionRated")) {
        std::optional<std::string> text = json.GetString("lastVersionRated");
        r.lastVersionRated = text ? ParseUnsigned(*text) : 0;
    }
    if (json.ContainsKey("numGamesSinceRatingRequest")) {
        r.numGamesSinceRatingRequest = IntOr(json.Item("numGamesSinceRatingRequest"), 0);
    }
    if (json.ContainsKey("numGamesThatPassRatingCheck")) {
        r.numGamesThatPassRatingCheck = IntOr(json.Item("numGamesThatPassRatingCheck"), 0);
    }
    if (std::optional<JSON::Dictionary> tips = json.GetDictionary("tips")) {
        // Only the listed classes are read, while ToDictionary writes whatever the map holds. A
        // new tip class has to be added to TipClasses, or its flag is saved but forgotten on the
        // next load.
        for (std::string_view tipClass : TipClasses) {
            if (tips->ContainsKey(tipClass)) {
                r.tips[std::string(tipClass)] = IsPositiveInteger(tips->Item(tipClass));
            }
        }
    }
    if (std::optional<JSON::Dictionary> assets = json.GetDictionary("assets")) {
        for (AssetType type : ChosenAssetTypes) {
            const std::string name = EnumName(type);
            if (assets->ContainsKey(name)) {
                r.chosenAssets[type] = IsPositiveInteger(assets->Item(name));
            }
        }
    }
    if (std::optional<JSON::Dictionary> cityEntries = json.GetDictionary("cities")) {
        int position = 0;
        cityEntries->ForEach([&r, &position](std::string_view cityId, const JSON::Value& value) {
            // Counted before the checks, so the number in the log is the entry's place in the
            // file, starting at 1 and including entries that were skipped.
            ++position;
            std::optional<JSON::Dictionary> entry = JSON::ToDictionary(value);
            if (!entry) {
                return;
            }
            try {
                // The right side of an assignment is evaluated first, so when the city's FromJSON
                // throws, no empty city is left in the map.
                r.cities[std::string(cityId)] = CityProfile::FromJSON(*entry);
            } catch (const std::exception&) {
                // Neither the id nor the error is logged: both quote the profile's text.
                Veldra::Debug::LogWarning("ProfileData: Skipped the unreadable city entry {0} of \"cities\".",
                                          position);
            }
        });
    }
    if (std::optional<JSON::Array> records = json.GetArray("achievements")) {
        const auto& fromStored = GetHooks().achievementIdFromStored;
        for (int i = 0; i < records->Count(); ++i) {
            if (std::optional<JSON::Dictionary> element = records->GetDictionary(i)) {
                if (std::optional<Achievement> achievement = Achievement::FromJSON(*element, fromStored)) {
                    r.achievements.push_back(std::move(*achievement));
                }
            }
        }
    }
    if (std::optional<JSON::Dictionary> challenges = json.GetDictionary("challenges")) {
        challenges->ForEach([&r](std::string_view id, const JSON::Value& value) {
            if (std::optional<JSON::Dictionary> entry = JSON::ToDictionary(value)) {
                // The history limit is not applied on loading; the next AddDailyChallengeResult or
                // Merge prunes it.
                r.dailyChallengeResults[std::string(id)] = DailyChallengeResult::FromJSON(*entry);
            }
        });
    }
    if (std::optional<JSON::Array> messages = json.GetArray("viewedMessages")) {
        for (int i = 0; i < messages->Count(); ++i) {
            r.viewedMessages.push_back(IntOr(messages->Item(i), 0));
        }
    }
    if (std::optional<JSON::Dictionary> haptic = json.GetDictionary("haptic")) {
        haptic->ForEach([&r](std::string_view deviceId, const JSON::Value& value) {
            r.deviceSpecificData[std::string(deviceId)].SetAreHapticsEnabled(BoolOr(value));
        });
    }
    // Progress in a city implies that the tutorial is behind the player, even if the stored flag
    // says otherwise or is missing.
    if (!r.cities.empty()) {
        r.hasPlayedTutorial = true;
    }
    return record;
}

std::unique_ptr<ProfileData> ProfileData::FromJSON(std::span<const std::uint8_t> utf16) {
    std::string error;
    std::string text;
    if (utf16.size() > MaxCloudBytes) {
        error = "The copy is " + std::to_string(utf16.size()) + " bytes long.";
    } else if (utf16.size() % 2 != 0) {
        error = "The copy has an odd number of bytes.";
    } else {
        // One byte per UTF-16 unit is exact for plain ASCII; other text lets the string grow.
        text.reserve(utf16.size() / 2);
        for (std::size_t i = 0; i < utf16.size() && error.empty(); i += 2) {
            // The low byte comes first: the bytes 41 00 make 0x0041, the letter A.
            char32_t unit = static_cast<char32_t>(utf16[i] | (utf16[i + 1] << 8));
            if (unit >= 0xD800 && unit < 0xDC00) {
                // Guards the read of the second half. In a 6-byte copy with a high surrogate at i
                // = 4, i + 3 is 7, past the last index, so the copy is refused.
                if (i + 3 >= utf16.size()) {
                    error = "The copy ends inside a surrogate pair.";
                    break;
                }
                const char32_t low = static_cast<char32_t>(utf16[i + 2] | (utf16[i + 3] << 8));
                if (low < 0xDC00 || low >= 0xE000) {
                    error = "The copy holds an unpaired surrogate.";
                    break;
                }
                // Joins both halves into one code point: D83D and DE00 give 0x10000 + (0x3D << 10)
                // + 0x200 = 0x1F600. The extra step of 2 skips the low half, which would otherwise
                // be met alone and refused.
                unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            } else if (unit >= 0xDC00 && unit < 0xE000) {
                error = "The copy holds an unpaired surrogate.";
                break;
            }
            Utf8::Append(text, unit);
        }
    }
    if (error.empty()) {
        std::optional<JSON::Dictionary> json = JSON::ToDictionary(JSON::LoadFromStringQuietly(text));
        if (json) {
            return FromJSON(*json);
        }
        error = "The copy is not a JSON object.";
    }
    Veldra::Debug::Log("ProfileData: Unable to parse profile.\n{0}", error);
    return nullptr;
}

std::vector<std::uint8_t> ProfileData::ToUtf16(std::string_view utf8) {
    std::vector<std::uint8_t> bytes;
    // Two bytes per input byte is enough for valid UTF-8: a one-byte character becomes 2 bytes,
    // and a four-byte one becomes a 4-byte pair.
    bytes.reserve(utf8.size() * 2);
    auto put = [&bytes](char32_t unit) {
        bytes.push_back(static_cast<std::uint8_t>(unit & 0xff));
        bytes.push_back(static_cast<std::uint8_t>((unit >> 8) & 0xff));
    };
    std::size_t index = 0;
    while (index < utf8.size()) {
        const char32_t c = Utf8::Decode(utf8, index);
        if (c >= 0x10000) {
            // Splits the 20 bits left after subtracting 0x10000 into two halves of 10. The highest
            // code point, 0x10FFFF, leaves 0xFFFFF and gives DBFF and DFFF.
            put(0xD800 + ((c - 0x10000) >> 10));
            put(0xDC00 + ((c - 0x10000) & 0x3ff));
        } else {
            put(c);
        }
    }
    return bytes;
}

// ---- writing ----

JSON::Tree ProfileData::ToDictionary() const {
    // Starting from the source object is what carries unknown members through a load and save; a
    // record that was not read from a file starts with an empty object.
    JSON::Tree tree = sourceDictionary ? sourceDictionary->Raw() : JSON::Tree::object();
    if (playerId && !playerId->empty()) {
        tree["playerId"] = *playerId;
    }
    tree["utcTimestamp"] = ProfileTime::ToText(utcTimestamp);
    tree["mode"] = static_cast<int>(gameMode);
    tree["nightMode"] = nightMode;
    tree["colorblindMode"] = colorblindMode;
    tree["skippingTransitions"] = skippingTransitions;
    tree["audio"] = audio;
    tree["audioMinimal"] = isAudioMinimal;
    tree["volume"] = volume;
    tree["assetPanelLocked"] = true;
    tree["friends"] = showFriends;
    tree["tutorial"] = hasPlayedTutorial;
    tree["version"] = VersionName;
    // None is written as null instead of being left out, so a locale in the source object does not
    // linger.
    tree["locale"] = localeId ? JSON::Tree(*localeId) : JSON::Tree(nullptr);
    // Written as decimal text, the form ParseUnsigned reads back, so the full 64-bit range
    // survives.
    tree["lastVersionRated"] = std::to_string(lastVersionRated);
    tree["numGamesSinceRatingRequest"] = numGamesSinceRatingRequest;
    tree["numGamesThatPassRatingCheck"] = numGamesThatPassRatingCheck;
    JSON::Tree tipTree = JSON::Tree::object();
    for (const auto& [tipClass, seen] : tips) {
        tipTree[tipClass] = seen ? 1 : 0;
    }
    tree["tips"] = std::move(tipTree);
    JSON::Tree assetTree = JSON::Tree::object();
    for (const auto& [type, chosen] : chosenAssets) {
        assetTree[EnumName(type)] = chosen ? 1 : 0;
    }
    tree["assets"] = std::move(assetTree);
    // An empty map writes nothing, which leaves any "cities" member of the source object as it
    // was. "challenges" and "haptic" work the same way, while tips, assets, achievements and
    // viewed messages are always replaced.
    if (!cities.empty()) {
        JSON::Tree cityTree = JSON::Tree::object();
        for (const auto& [cityId, city] : cities) {
            cityTree[cityId] = city.ToJSON();
        }
        tree["cities"] = std::move(cityTree);
    }
    JSON::Tree achievementTree = JSON::Tree::array();
    const auto& toStored = GetHooks().achievementIdToStored;
    for (const Achievement& record : achievements) {
        achievementTree.push_back(record.ToJSON(toStored));
    }
    tree["achievements"] = std::move(achievementTree);
    if (!dailyChallengeResults.empty()) {
        JSON::Tree challengeTree = JSON::Tree::object();
        for (const auto& [id, result] : dailyChallengeResults) {
            challengeTree[id] = result.ToJSON();
        }
        tree["challenges"] = std::move(challengeTree);
    }
    tree["viewedMessages"] = viewedMessages;
    if (!deviceSpecificData.empty()) {
        JSON::Tree hapticTree = JSON::Tree::object();
        for (const auto& [deviceId, device] : deviceSpecificData) {
            hapticTree[deviceId] = device.AreHapticsEnabled();
        }
        tree["haptic"] = std::move(hapticTree);
    }
    return tree;
}

// ---- merging ----

MergeResult ProfileData::Merge(const ProfileData& other) {
    Veldra::Debug::Log("ProfileData: Merging profile from {0} with ours from {1}.",
                       ProfileTime::ToText(other.utcTimestamp), ProfileTime::ToText(utcTimestamp));
    // Clears the outcome of an earlier merge, since DataChanged only ever raises it to Changes.
    mergeResult = MergeResult::NoChanges;
    // Unknown members then come from the other record, except when ours is authoritative and the
    // other is not, or when the other has no source object.
    if ((!isAuthoritative || other.isAuthoritative) && other.sourceDictionary) {
        sourceDictionary = JSON::Dictionary::FromTree(other.sourceDictionary->Raw());
    }
    // From here DataChanged reports into mergeResult. Each way out has to clear the flag again, or
    // later edits would no longer stamp the record.
    isMerging = true;
    if (other.playerId && !other.playerId->empty()) {
        // Two different non-empty ids mean two players, whose progress must not be mixed. If only
        // one side has an id, the merged record ends up with it.
        if (playerId && !playerId->empty() && *playerId != *other.playerId) {
            Veldra::Debug::LogWarning(
                "Oh oh! Merging in a profile with player id {0} on top of existing player id {1}.", *other.playerId,
                *playerId);
            isMerging = false;
            return MergeResult::NoChanges;
        }
        playerId = other.playerId;
    }
    const bool theirs = TheirsIsLater(other);
    // Settings move as a group, so the result is one side's choices and not a blend. Equal stamps
    // keep ours, and a missing locale on the other side does not erase one we have.
    if (theirs) {
        SetLocaleId(other.localeId);
        SetGameMode(other.gameMode);
        SetIsNightModeOn(other.nightMode);
        SetIsColorblindModeOn(other.colorblindMode);
        SetIsSkippingTransitions(other.skippingTransitions);
        SetIsAudioOn(other.audio);
        SetIsAudioMinimal(other.isAudioMinimal);
        SetVolume(other.volume);
        SetIsAssetPanelLocked(other.assetPanelLocked);
        SetShowFriends(other.showFriends);
    }
    // Progress is combined whichever side is later: flags by "or", counters by the larger value,
    // so 3 and 5 games give 5 from either direction.
    SetHasPlayedTutorial(hasPlayedTutorial || other.hasPlayedTutorial);
    SetLastVersionRated(std::max(lastVersionRated, other.lastVersionRated));
    SetNumGamesSinceRatingRequest(std::max(numGamesSinceRatingRequest, other.numGamesSinceRatingRequest));
    SetNumGamesThatPassRatingCheck(std::max(numGamesThatPassRatingCheck, other.numGamesThatPassRatingCheck));
    for (const auto& [tipClass, seen] : other.tips) {
        // Only seen tips are carried over, so a merge cannot make a seen tip required again.
        // Chosen assets below follow the same rule.
        if (seen) {
            SetTipRequired(tipClass, false);
        }
    }
    for (const auto& [type, chosen] : other.chosenAssets) {
        if (chosen) {
            SetAssetChosen(type);
        }
    }
    for (const auto& [cityId, city] : other.cities) {
        // A city we lack is first made empty and then merged into, so new and known cities share
        // one path.
        if (GetCityProfile(cityId).Merge(city) == MergeResult::Changes) {
            mergeResult = MergeResult::Changes;
        }
    }
    for (const auto& [id, result] : other.dailyChallengeResults) {
        auto found = dailyChallengeResults.find(id);
        if (found == dailyChallengeResults.end()) {
            dailyChallengeResults.emplace(id, result);
            mergeResult = MergeResult::Changes;
        } else if (found->second.Merge(result) == MergeResult::Changes) {
            mergeResult = MergeResult::Changes;
        }
    }
    // Two full histories of different days can add up to 28 results, so the limit is applied again
    // and the latest 14 at most remain.
    PruneDailyChallengeResults();
    for (const Achievement& record : other.achievements) {
        if (GetOrCreateAchievement(record.Id()).MergeCompletion(record)) {
            mergeResult = MergeResult::Changes;
        }
    }
    for (int id : other.viewedMessages) {
        MessageViewed(id);
    }
    // Checked after the cities are merged, because the first city may have just arrived from the
    // other record.
    if (!cities.empty()) {
        SetHasPlayedTutorial(true);
    }
    for (const auto& [deviceId, device] : other.deviceSpecificData) {
        DeviceProfileData& ours = GetDeviceData(deviceId);
        if (theirs) {
            ours.SetAreHapticsEnabled(device.AreHapticsEnabled());
        }
    }
    isMerging = false;
    // A changed record takes the later of the two stamps: ours at 100 and theirs at 200 gives 200,
    // while ours at 200 stays. Without a change our stamp is left alone.
    if (mergeResult == MergeResult::Changes && other.utcTimestamp > utcTimestamp) {
        utcTimestamp = other.utcTimestamp;
    }
    return mergeResult;
}
