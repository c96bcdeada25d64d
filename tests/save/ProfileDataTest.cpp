/*
 * Exercises a player's record from reading to merging: JSON text is parsed into a dictionary,
 * turned into a ProfileData, questioned through its getters and written out again for comparison.
 * Setters that change something stamp the record with the current time, and a merge uses the
 * stamps to decide whose settings stay, so tests that depend on the times set the stamp after
 * their other changes. The hooks are static and shared between records, so the fixture clears them
 * after each test.
 */
#include "save/ProfileData.h"

#include "TestSupport.h"
#include "base/JSONTree.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

JSON::Dictionary Parse(std::string_view text) {
    std::optional<JSON::Dictionary> json = JSON::ToDictionary(JSON::LoadFromString(text));
    EXPECT_TRUE(json.has_value()) << text;
    // A text that does not parse is reported above, and the test goes on with an empty dictionary
    // instead of stopping.
    return json.value_or(JSON::Dictionary());
}

std::unique_ptr<ProfileData> Read(std::string_view text) {
    return ProfileData::FromJSON(Parse(text));
}

std::vector<std::string> KeysOf(const JSON::Tree& tree) {
    std::vector<std::string> keys;
    for (auto it = tree.begin(); it != tree.end(); ++it) {
        keys.push_back(it.key());
    }
    return keys;
}

// Keeps the record's hooks as they were.
class ProfileDataTest : public ::testing::Test {
protected:
    // Puts empty hooks in place. Without this, an id mapping or a fixed day set by one test would
    // reach the next one in the same process.
    void TearDown() override { ProfileData::SetHooks({}); }
};

TEST_F(ProfileDataTest, EveryMemberSurvivesARoundTrip) {
    ProfileData record;
    record.SetPlayerId("player-7");
    record.SetGameMode(GameMode::EXTREME);
    record.SetIsNightModeOn(true);
    record.SetIsColorblindModeOn(true);
    record.SetIsSkippingTransitions(true);
    record.SetIsAudioOn(false);
    record.SetIsAudioMinimal(true);
    record.SetVolume(3);
    record.SetShowFriends(true);
    record.SetHasPlayedTutorial(true);
    record.SetLocaleId("zh_CN");
    // The largest unsigned 64-bit number, which would be lost on a way through a signed integer or
    // a double.
    record.SetLastVersionRated(18446744073709551615ull);
    record.SetNumGamesSinceRatingRequest(4);
    record.SetNumGamesThatPassRatingCheck(2);
    record.SetTipRequired("ExtendLineTip", false);
    record.SetTipRequired("NoLineTip", true);
    record.SetAssetChosen(AssetType::Carriage);
    record.RecordGame("london", GameMode::ZEN, 120, 90, 14, 600);
    record.GetCityProfile("london").SetNewlyUnlocked(GameMode::SANDBOX, true);
    record.AddDailyChallengeResult("daily_2017-07-13", 321, 9);
    // The argument is not the new value: after SetComplete(false) the record read back answers
    // true to IsComplete(false). The second call finds the same entry by its id and adds a mode to
    // it.
    record.GetOrCreateAchievement("ACH_X").SetComplete(false);
    record.GetOrCreateAchievement("ACH_X").SetModeComplete(GameMode::ZEN, true);
    record.MessageViewed(11);
    record.GetDeviceData("tablet").SetAreHapticsEnabled(false);

    const std::string text = record.ToDictionary().dump();
    std::unique_ptr<ProfileData> back = Read(text);
    EXPECT_EQ(back->UtcTimestamp(), record.UtcTimestamp());
    // Earliest is the stamp of an untouched record, so this shows that the setters moved it and
    // that the comparison before was not between two defaults.
    EXPECT_NE(record.UtcTimestamp(), ProfileTime::Earliest);
    EXPECT_EQ(back->PlayerId(), std::optional<std::string>("player-7"));
    EXPECT_EQ(back->GetGameMode(), GameMode::EXTREME);
    EXPECT_TRUE(back->IsNightModeOn());
    EXPECT_TRUE(back->IsColorblindModeOn());
    EXPECT_TRUE(back->IsSkippingTransitions());
    EXPECT_FALSE(back->IsAudioOn());
    EXPECT_TRUE(back->IsAudioMinimal());
    EXPECT_EQ(back->Volume(), 3);
    EXPECT_TRUE(back->IsAssetPanelLocked()); // always written as locked
    EXPECT_TRUE(back->ShowFriends());
    EXPECT_TRUE(back->HasPlayedTutorial());
    EXPECT_EQ(back->LocaleId(), std::optional<std::string>("zh_CN"));
    EXPECT_EQ(back->LastVersionRated(), 18446744073709551615ull);
    EXPECT_EQ(back->NumGamesSinceRatingRequest(), 4);
    EXPECT_EQ(back->NumGamesThatPassRatingCheck(), 2);
    EXPECT_FALSE(back->IsTipRequired("ExtendLineTip"));
    EXPECT_TRUE(back->IsTipRequired("NoLineTip"));
    EXPECT_TRUE(back->HasAssetBeenChosen(AssetType::Carriage));
    EXPECT_FALSE(back->HasAssetBeenChosen(AssetType::Line));
    ASSERT_EQ(back->Cities().count("london"), 1u);
    EXPECT_EQ(back->GetCityProfile("london").GetStatistics(GameMode::ZEN).MaxTrips(), 120);
    EXPECT_TRUE(back->GetCityProfile("london").IsNewlyUnlocked(GameMode::SANDBOX));
    ASSERT_NE(back->GetDailyChallengeResult("daily_2017-07-13"), nullptr);
    EXPECT_EQ(back->GetDailyChallengeResult("daily_2017-07-13")->DayCount, 9);
    ASSERT_NE(back->GetAchievement("ACH_X"), nullptr);
    EXPECT_TRUE(back->GetAchievement("ACH_X")->IsComplete(false));
    EXPECT_TRUE(back->GetAchievement("ACH_X")->IsModeComplete(GameMode::ZEN));
    EXPECT_FALSE(back->GetAchievement("ACH_X")->IsModeComplete(GameMode::CLASSIC));
    EXPECT_TRUE(back->HasMessageBeenViewed(11));
    EXPECT_FALSE(back->GetDeviceData("tablet").AreHapticsEnabled());
    // Compares the whole text once more, which catches a written member that the checks above do
    // not ask for.
    EXPECT_EQ(back->ToDictionary().dump(), text);
}

TEST_F(ProfileDataTest, UnknownMembersSurviveInTheirOrder) {
    std::unique_ptr<ProfileData> record = Read(R"({"zeta": {"list": [1, [2, 3], {"x": null}]}, "volume": 2,
        "alpha": "kept", "mode": 1, "omega": [true, 1.5]})");
    // Changes a member that came with the source: the new 0 has to replace the 2 in its old second
    // place and not be added at the end.
    record->SetVolume(0);
    const JSON::Tree written = record->ToDictionary();
    const std::vector<std::string> keys = KeysOf(written);
    ASSERT_GE(keys.size(), 5u);
    // The source's members first, in place, then the record's own in their order.
    EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.begin() + 5),
              (std::vector<std::string>{"zeta", "volume", "alpha", "mode", "omega"}));
    EXPECT_EQ(keys[5], "utcTimestamp");
    EXPECT_EQ(written["zeta"].dump(), R"({"list":[1,[2,3],{"x":null}]})");
    EXPECT_EQ(written["omega"].dump(), "[true,1.5]");
    EXPECT_EQ(written["alpha"], "kept");
    EXPECT_EQ(written["volume"], 0);
}

TEST_F(ProfileDataTest, MembersOfTheWrongTypeReadAsTheirDefaults) {
    LogCapture log;
    // One bad value must not spoil the rest: the record is still made, and the other members are
    // still read. The number 1 does not count as true for nightMode, and the text "loud" leaves
    // volume at its default of 1.
    std::unique_ptr<ProfileData> record = Read(R"({
        "playerId": 5, "utcTimestamp": "yesterday", "mode": 9, "nightMode": 1, "audio": "no",
        "volume": "loud", "friends": null, "tutorial": [], "locale": "", "lastVersionRated": "-1",
        "numGamesSinceRatingRequest": 99999999999, "numGamesThatPassRatingCheck": 1.5,
        "tips": {"SandboxEditStationTip": 1, "ExtremeTip": 0, "NotATip": 1, "BuildLinkTip": "1"},
        "assets": {"Line": 2, "Tram": 1, "Carriage": true},
        "cities": {"good": {"new": ["ZEN", "ZEN"]}, "bad": {"new": ["NOPE"]}, "odd": 3},
        "achievements": [{"id": "A", "complete": 1}, {"complete": true}, 7],
        "challenges": {"daily_2020-01-01": {"score": "x"}, "daily_2020-01-02": 4},
        "viewedMessages": [3, "4", 5.5, 12345678901],
        "haptic": {"default": "yes", "other": true}})");
    EXPECT_EQ(record->PlayerId(), std::nullopt);
    EXPECT_EQ(record->UtcTimestamp(), ProfileTime::Earliest);
    EXPECT_TRUE(log->Contains("Could not parse timestamp! A text of 9 characters is not a 64-bit integer."));
    EXPECT_EQ(record->GetGameMode(), GameMode::CLASSIC);
    EXPECT_FALSE(record->IsNightModeOn());
    EXPECT_FALSE(record->IsAudioOn());
    EXPECT_EQ(record->Volume(), 1);
    EXPECT_EQ(record->LocaleId(), std::nullopt);
    EXPECT_EQ(record->LastVersionRated(), 0u);
    // 99999999999 does not fit a 32-bit int and 1.5 is not whole; both give 0 instead of being cut
    // to fit.
    EXPECT_EQ(record->NumGamesSinceRatingRequest(), 0);
    EXPECT_EQ(record->NumGamesThatPassRatingCheck(), 0);
    // The stored number has the opposite sense of the question: 1 means the tip is no longer
    // required, 0 that it still is. The text "1" is not taken for the number, so that tip stays
    // required.
    EXPECT_FALSE(record->IsTipRequired("SandboxEditStationTip"));
    EXPECT_TRUE(record->IsTipRequired("ExtremeTip"));
    EXPECT_TRUE(record->IsTipRequired("BuildLinkTip"));
    EXPECT_TRUE(record->HasAssetBeenChosen(AssetType::Line));
    EXPECT_FALSE(record->HasAssetBeenChosen(AssetType::Tram)); // not one of the read kinds
    EXPECT_FALSE(record->HasAssetBeenChosen(AssetType::Carriage));
    ASSERT_EQ(record->Cities().size(), 1u); // "bad" is skipped with a line, "odd" is no object
    EXPECT_EQ(record->Cities().begin()->second.NewlyUnlocked().size(), 2u);
    const std::vector<std::string> lines = log->Texts();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) {
                                // Entries are numbered from 1 in the order of the source, so "bad"
                                // is entry 2.
                                return line == "ProfileData: Skipped the unreadable city entry 2 of \"cities\".";
                            }),
              1);
    EXPECT_TRUE(record->HasPlayedTutorial());
    // Of the three entries, the one without an id and the bare 7 are dropped. The 1 in "complete"
    // is not a boolean, so A stays incomplete.
    ASSERT_EQ(record->Achievements().size(), 1u);
    EXPECT_FALSE(record->Achievements()[0].IsComplete(true));
    ASSERT_EQ(record->DailyChallengeResults().size(), 1u);
    // The entry stays although its score is a text: the score becomes 0 and the absent day count
    // -1. The second day holds a bare number and is dropped.
    EXPECT_EQ(record->GetDailyChallengeResult("daily_2020-01-01")->Score, 0);
    EXPECT_EQ(record->GetDailyChallengeResult("daily_2020-01-01")->DayCount, -1);
    // Unreadable numbers keep their place as 0 instead of being left out: the text "4", the
    // fraction 5.5, and 12345678901, which exceeds a 32-bit int.
    EXPECT_EQ(record->ViewedMessages(), (std::vector<int>{3, 0, 0, 0}));
    EXPECT_FALSE(record->GetDeviceData("default").AreHapticsEnabled());
    EXPECT_TRUE(record->GetDeviceData("other").AreHapticsEnabled());
}

TEST_F(ProfileDataTest, TimestampsUseThePackedSixtyFourBitForm) {
    EXPECT_EQ(ProfileTime::ToText(ProfileTime::Earliest), "0");
    // 2017-07-13 00:00 UTC: ticks 636355008000000000, kind bit 62 set.
    const ProfileTime::Ticks ticks = ProfileTime::FromUnixSeconds(1499904000);
    EXPECT_EQ(ticks, 636355008000000000);
    EXPECT_EQ(ProfileTime::ToText(ticks), "5248041026427387904");
    std::string error;
    EXPECT_EQ(ProfileTime::FromText("5248041026427387904", error), ticks);
    EXPECT_EQ(ProfileTime::FromText("636355008000000000", error), ticks); // kind unspecified
    // Twenty nines exceed 64 bits, and a trailing space is refused too, so the text has to be a
    // number up to its end.
    EXPECT_FALSE(ProfileTime::FromText("99999999999999999999", error).has_value());
    EXPECT_FALSE(ProfileTime::FromText("12 ", error).has_value());
    const ProfileTime::Ticks now = ProfileTime::UtcNow();
    EXPECT_GT(now, ProfileTime::FromUnixSeconds(1700000000));
}

TEST_F(ProfileDataTest, OnlyChangesStampTheRecord) {
    ProfileData record;
    record.SetVolume(1); // the default: no change
    record.SetIsNightModeOn(false);
    record.SetLocaleId(std::nullopt); // a locale is stored: none is ignored
    EXPECT_EQ(record.UtcTimestamp(), ProfileTime::Earliest);
    record.SetVolume(2);
    // One minute of slack covers a slow run between the change and this reading of the clock.
    EXPECT_GE(record.UtcTimestamp(), ProfileTime::UtcNow() - 60 * ProfileTime::TicksPerSecond);

    std::unique_ptr<ProfileData> read = Read("{}");
    EXPECT_EQ(read->LocaleId(), std::nullopt);
    read->SetLocaleId(std::nullopt); // nothing stored: even none is stored and marks the change
    EXPECT_NE(read->UtcTimestamp(), ProfileTime::Earliest);
}

TEST_F(ProfileDataTest, DailyResultsMergeToTheHigherScore) {
    struct Case {
        int ours, theirs, expectedScore, expectedDays;
        MergeResult expected;
    };
    // Our results always have 5 days, theirs 8.
    const Case cases[] = {{10, 12, 12, 8, MergeResult::Changes},
                          {12, 10, 12, 5, MergeResult::NoChanges},
                          {10, 10, 10, 5, MergeResult::NoChanges}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.ours) + " vs " + std::to_string(c.theirs));
        ProfileData ours;
        ours.AddDailyChallengeResult("daily_2017-07-13", c.ours, 5);
        ProfileData theirs;
        theirs.AddDailyChallengeResult("daily_2017-07-13", c.theirs, 8);
        theirs.SetUtcTimestamp(ours.UtcTimestamp()); // no setting differs by time
        EXPECT_EQ(ours.Merge(theirs), c.expected);
        EXPECT_EQ(ours.GetDailyChallengeResult("daily_2017-07-13")->Score, c.expectedScore);
        EXPECT_EQ(ours.GetDailyChallengeResult("daily_2017-07-13")->DayCount, c.expectedDays);
    }
}

TEST_F(ProfileDataTest, AConflictingPlayerIdChangesNothingButTheSource) {
    std::unique_ptr<ProfileData> ours = Read(R"({"playerId": "alice", "volume": 2, "mine": 1})");
    // This copy has the later stamp, so its volume 0 would win if the ids did not conflict. The
    // volume of 2, the empty city list and the unmoved stamp below show that none of this was
    // taken over.
    std::unique_ptr<ProfileData> theirs =
        Read(R"({"playerId": "bob", "volume": 0, "utcTimestamp": "5248041026427387904",
        "theirs": 2, "cities": {"paris": {}}})");
    LogCapture log;
    EXPECT_EQ(ours->Merge(*theirs), MergeResult::NoChanges);
    EXPECT_TRUE(log->Contains("Oh oh! Merging in a profile with player id bob on top of existing player id alice."));
    EXPECT_EQ(ours->PlayerId(), std::optional<std::string>("alice"));
    EXPECT_EQ(ours->Volume(), 2);
    EXPECT_TRUE(ours->Cities().empty());
    EXPECT_EQ(ours->UtcTimestamp(), ProfileTime::Earliest);
    // The source object was adopted (the merge's first step), so the other's unknown members are written.
    const JSON::Tree written = ours->ToDictionary();
    EXPECT_TRUE(written.contains("theirs"));
    EXPECT_FALSE(written.contains("mine"));
    // The merge has ended: changes stamp the record again.
    ours->SetVolume(3);
    EXPECT_NE(ours->UtcTimestamp(), ProfileTime::Earliest);
}

TEST_F(ProfileDataTest, TheLaterCopyWinsSettingsAndProgressIsCombined) {
    ProfileData ours;
    ours.SetIsNightModeOn(true);
    ours.RecordGame("london", GameMode::CLASSIC, 50, 10, 3, 100);
    ours.SetTipRequired("NoLineTip", false);
    // The setters above stamp the record with the present time, so the fixed time has to be set
    // after them. The same holds for theirs below.
    ours.SetUtcTimestamp(ProfileTime::FromUnixSeconds(1000));

    ProfileData theirs;
    theirs.SetVolume(3);
    theirs.RecordGame("london", GameMode::CLASSIC, 70, 5, 2, 50);
    theirs.RecordGame("paris", GameMode::ZEN, 5, 5, 1, 10);
    theirs.SetTipRequired("ExtremeTip", false);
    theirs.GetOrCreateAchievement("A").SetModeComplete(GameMode::SANDBOX, true);
    theirs.MessageViewed(4);
    theirs.SetUtcTimestamp(ProfileTime::FromUnixSeconds(2000));

    // Merge alters the record it is called on, so a copy from before is kept for the merge the
    // other way round.
    ProfileData oursCopy = ours;
    EXPECT_EQ(ours.Merge(theirs), MergeResult::Changes);
    EXPECT_FALSE(ours.IsNightModeOn()); // theirs is later: every setting is theirs
    EXPECT_EQ(ours.Volume(), 3);
    // Statistics merge value by value and not as whole sets: the 70 trips come from theirs and the
    // average of 10 from ours.
    EXPECT_EQ(ours.GetCityProfile("london").GetStatistics(GameMode::CLASSIC).MaxTrips(), 70);
    EXPECT_EQ(ours.GetCityProfile("london").GetStatistics(GameMode::CLASSIC).MaxAverageTrips(), 10);
    EXPECT_EQ(ours.Cities().size(), 2u);
    EXPECT_FALSE(ours.IsTipRequired("NoLineTip"));
    EXPECT_FALSE(ours.IsTipRequired("ExtremeTip"));
    EXPECT_TRUE(ours.GetAchievement("A")->IsModeComplete(GameMode::SANDBOX));
    EXPECT_TRUE(ours.HasMessageBeenViewed(4));
    EXPECT_TRUE(ours.HasPlayedTutorial());
    EXPECT_EQ(ours.UtcTimestamp(), ProfileTime::FromUnixSeconds(2000));

    // The other way round our later settings stay.
    theirs.SetUtcTimestamp(ProfileTime::FromUnixSeconds(500));
    // Still a change, because the progress of the earlier copy comes in even though its settings
    // lose.
    EXPECT_EQ(oursCopy.Merge(theirs), MergeResult::Changes);
    EXPECT_TRUE(oursCopy.IsNightModeOn());
    EXPECT_EQ(oursCopy.Volume(), 1);
    EXPECT_EQ(oursCopy.UtcTimestamp(), ProfileTime::FromUnixSeconds(1000));
    // Merging the same again changes nothing.
    EXPECT_EQ(oursCopy.Merge(theirs), MergeResult::NoChanges);
}

TEST_F(ProfileDataTest, RecordsWithoutTimestampsKeepTheReceiversSettings) {
    std::unique_ptr<ProfileData> ours = Read(R"({"volume": 2})");
    // Neither source has a timestamp, so both stand at Earliest and the tie leaves the receiver's
    // volume of 2. The viewed message and the dismissed tip are taken over regardless.
    std::unique_ptr<ProfileData> theirs = Read(R"({"volume": 0, "viewedMessages": [9], "tips": {"NoLineTip": 1}})");
    EXPECT_EQ(ours->Merge(*theirs), MergeResult::Changes);
    EXPECT_EQ(ours->Volume(), 2);
    EXPECT_TRUE(ours->HasMessageBeenViewed(9));
    EXPECT_FALSE(ours->IsTipRequired("NoLineTip"));
}

TEST_F(ProfileDataTest, DailyResultsKeepTheFourteenNewestAndNoneAfterToday) {
    ProfileData record;
    for (int day = 1; day <= 15; ++day) {
        char id[32];
        // Two-digit days make the order of the ids the order of the dates, so the last entry by
        // key is the newest day.
        std::snprintf(id, sizeof id, "daily_2020-03-%02d", day);
        record.AddDailyChallengeResult(id, day, day);
    }
    // The fifteenth addition has already pushed out the first day, with no call to prune.
    EXPECT_EQ(record.DailyChallengeResults().size(), 14u);
    EXPECT_EQ(record.GetDailyChallengeResult("daily_2020-03-01"), nullptr);
    EXPECT_NE(record.GetDailyChallengeResult("daily_2020-03-15"), nullptr);

    // The third hook gives the id of today, here 10 March. Days 2 to 15 are stored at this point;
    // pruning drops 11 to 15, and days 2 to 10 remain, which makes 9.
    ProfileData::SetHooks({{}, {}, [] { return std::optional<std::string>("daily_2020-03-10"); }});
    record.PruneDailyChallengeResults();
    EXPECT_EQ(record.DailyChallengeResults().rbegin()->first, "daily_2020-03-10");
    EXPECT_EQ(record.DailyChallengeResults().size(), 9u);
}

TEST_F(ProfileDataTest, CloudCopiesAreUtf16) {
    ProfileData record;
    // The metro sign lies above the 16-bit range, so in UTF-16 it has to become the surrogate pair
    // D83D DE87 and be joined again on reading.
    record.SetPlayerId("\xe5\x8c\x97\xe4\xba\xac \xf0\x9f\x9a\x87"); // two CJK letters, a space, a metro sign
    const std::string text = record.ToDictionary().dump();
    const std::vector<std::uint8_t> bytes = ProfileData::ToUtf16(text);
    // The low byte comes first, and no byte order mark stands ahead of the brace.
    EXPECT_EQ(bytes[0], '{');
    EXPECT_EQ(bytes[1], 0);
    std::unique_ptr<ProfileData> back = ProfileData::FromJSON(std::span<const std::uint8_t>(bytes));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->PlayerId(), record.PlayerId());

    LogCapture log;
    const std::uint8_t odd[] = {'{', 0, '}'};
    EXPECT_EQ(ProfileData::FromJSON(std::span<const std::uint8_t>(odd)), nullptr);
    // D800 opens a surrogate pair, but a brace follows where the second half has to be, so the
    // text is not valid UTF-16.
    const std::uint8_t lone[] = {'{', 0, 0x00, 0xD8, '}', 0};
    EXPECT_EQ(ProfileData::FromJSON(std::span<const std::uint8_t>(lone)), nullptr);
    // This copy decodes and parses, yet an array cannot be a record, and the message below gives
    // that reason.
    const std::uint8_t array[] = {'[', 0, ']', 0};
    EXPECT_EQ(ProfileData::FromJSON(std::span<const std::uint8_t>(array)), nullptr);
    EXPECT_TRUE(log->Contains("ProfileData: Unable to parse profile.\nThe copy is not a JSON object."));
}

TEST_F(ProfileDataTest, AchievementIdsAreMappedBothWays) {
    ProfileData::Hooks hooks;
    // Each hook changes one id and passes others through. They are in place before the read, so
    // the stored "old" is known as "new" in memory and becomes "old" again when the record is
    // written.
    hooks.achievementIdFromStored = [](const std::string& id) { return id == "old" ? std::string("new") : id; };
    hooks.achievementIdToStored = [](const std::string& id) { return id == "new" ? std::string("old") : id; };
    ProfileData::SetHooks(hooks);
    std::unique_ptr<ProfileData> record = Read(R"({"achievements": [{"id": "old", "complete": true}]})");
    EXPECT_TRUE(record->IsAchievementCompleted("new", false));
    EXPECT_EQ(record->ToDictionary()["achievements"][0]["id"], "old");
}

} // namespace
