/*
 * Follows a city through its forms: the JSON source read by CitySource, the compiled bytes, and
 * the definition read back from them by FromStream. Several tests make that round trip and compare
 * both ends, or damage the bytes on the way and expect no record. Others work on a definition in
 * memory and check its order, leaderboard names, upgrades and unlocking. Themes have to be loaded
 * before a source or a stream is read, because an unknown theme id is refused. The achievement
 * check and the goal lookup are static hooks shared by all definitions, so a test that sets one
 * clears it again.
 */
#include "content/CityDefinition.h"

#include "CityTestSupport.h"
#include "TestSupport.h"
#include "base/BinaryReader.h"
#include "base/BinaryWriter.h"
#include "content/CityDatabase.h"
#include "content/CitySource.h"
#include "content/ContentError.h"
#include "content/ThemeDatabase.h"
#include "framework/FGeo.h"
#include "framework/FPath.h"
#include "text/LocaleDatabase.h"

#include <map>

#include <gtest/gtest.h>

namespace {

// FromStream expects the reader to stand behind the header string, so that is taken off first. A
// refused file gives null, which the damage tests rely on.
std::unique_ptr<CityDefinition> ReadCompiled(const std::vector<std::uint8_t>& bytes) {
    BinaryReader reader(bytes);
    reader.ReadString();
    auto city = CityDefinition::FromStream(reader);
    // Bytes left after a successful read mean that writer and reader disagree about the layout,
    // even if each checked field happens to match. A refused record may stop anywhere, so it is
    // not checked.
    if (city && !reader.AtEnd()) {
        ADD_FAILURE() << "bytes left after the hull: " << reader.Remaining();
    }
    return city;
}

// Offset of the first differing byte, -1 when equal (printing whole files on failure would take minutes).
long long FirstDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (a[i] != b[i]) {
            return static_cast<long long>(i);
        }
    }
    // When one file is the start of the other, the shorter length is the answer: sizes 5 and 8
    // with five equal bytes give 5.
    return a.size() == b.size() ? -1 : static_cast<long long>(n);
}

// Writes the same header as CitySource::Compile, so the result can be compared with compiled bytes
// byte for byte. A failed write is reported, but the bytes so far are still returned.
std::vector<std::uint8_t> Write(const CityDefinition& city) {
    BinaryWriter writer;
    EXPECT_TRUE(city.ToStream(writer, CitySource::FileHeader));
    return writer.Take();
}

// A minimal source that tests change one key of.
JSON::Dictionary MinimalSource(const std::string& extra = "") {
    // Loaded here so that each test starting from this source can resolve its theme "tube",
    // whichever test runs first.
    ThemeDatabase::Instance().Load();
    // The extra text lands just before the closing brace, so it has to begin with a comma. With ',
    // "lineCount": 5' the text holds the key twice, first as 3 and then as 5.
    std::string text = R"({
        "id": "mini", "cacheId": "mini", "nameId": "LONDON", "countryId": "ENGLAND", "descriptionId": "NONE",
        "theme": "tube", "order": 3, "requiredAchievements": {"CLASSIC": [], "ZEN": [], "EXTREME": [], "SANDBOX": []},
        "lineCount": 3, "crossingStyle": "Tunnel", "origin": [0, 0], "startArea": {"position": [0, 0], "size": [0, 0]},
        "zoom": {"start": 1, "end": 1, "earlyZoom": 1, "lateZoom": 1, "delay": 0, "duration": 1},
        "fade": {"offset": 0.25, "duration": 0.25}, "upgrades": {"initial": [], "unlocks": [[], []]},
        "stations": [], "points": {}, "trainDefinition": "default", "stationCapacity": 6, "interchangeCapacity": 18,
        "stationSeparationScale": 1, "passengerSpawnScale": 1, "transitions": [],
        "stationSpawns": {"cooldown": 6, "special": [], "schedule": []}, "cityAreas": [], "obstacles": [],
        "transitionShapes": [], "audioLoadoutId": "london",
        "preview": {"window": {"position": [0, 0], "size": [100, 100]}, "stations": [], "lines": []})" +
                       extra + "}";
    return *JSON::ToDictionary(JSON::LoadFromString(text));
}

} // namespace

// Each source is taken two ways: compiled and loaded, and read directly as "expected". Values that
// stand plainly in the JSON are compared with it, those that need translating with the directly
// read city.
TEST(CityDefinition, CompileThenLoadGivesBackTheSource) {
    for (const char* name : CityTest::AllSources) {
        SCOPED_TRACE(name);
        JSON::Dictionary source = CityTest::Source(name);
        std::vector<std::uint8_t> bytes = CitySource::Compile(source);
        auto expected = CitySource::Read(source);
        auto city = ReadCompiled(bytes);
        ASSERT_TRUE(city);
        EXPECT_EQ(city->Id(), *source.GetString("id"));
        // The cache id is the name of the source, whereas the id can differ from it, as with
        // "menu" for "menu-phone".
        EXPECT_EQ(city->CacheId(), name);
        EXPECT_EQ(city->ThemeId(), *source.GetString("theme"));
        EXPECT_EQ(city->GetTheme(), ThemeDatabase::Instance().Item(city->ThemeId()));
        // The fallback of -1 is no possible line count, so a source without the key fails here
        // instead of matching by chance.
        EXPECT_EQ(city->LineCount(), source.GetInt("lineCount", -1));
        EXPECT_EQ(city->StationCount(), source.GetArray("stations")->Count());
        EXPECT_EQ(city->CityAreaCount(), source.GetArray("cityAreas")->Count());
        EXPECT_EQ(city->ObstacleCount(), source.GetArray("obstacles")->Count());
        EXPECT_EQ(city->StartZoom(), source.GetDictionary("zoom")->GetFloat("start", 0));
        EXPECT_EQ(city->NameId(), expected->NameId());
        EXPECT_EQ(city->StationSpawnSchedules().size(), expected->StationSpawnSchedules().size());
        EXPECT_EQ(city->Points(), expected->Points());
        ASSERT_TRUE(city->GetObstacleHull());
        for (int i = 0; i < city->ObstacleCount(); ++i) {
            EXPECT_TRUE(city->GetObstacle(i).BodyGeo());
            // Each obstacle refers back to its city, and that must be the very object handed out,
            // not one used while reading.
            EXPECT_EQ(&*city->GetObstacle(i).City(), city.get());
        }
        // Every field: writing the loaded city again gives the same file (the phone menu's two extra paths
        // come from their own resource and are written as well, so that city is compared without them).
        if (std::string(name) != "menu-phone") {
            // The edition's cities are read with its own display order in place of the stored one.
            EXPECT_EQ(city->Order(), CityDefinition::UpdateCityOrderByK4XDLC(*expected));
            // The order is part of the written bytes, so the stored one is put back first;
            // otherwise a city whose order was replaced on loading would differ from its file.
            city->SetOrder(expected->Order());
            EXPECT_EQ(FirstDifference(Write(*city), bytes), -1);
        } else {
            EXPECT_TRUE(city->GetTransition("home-achievementsystem"));
            EXPECT_TRUE(city->GetTransition("achievementsystem-achieveinfopanel"));
        }
        std::optional<JSON::Array> transitions = source.GetArray("transitions");
        if (transitions->Count() > 0) {
            std::string firstId = *transitions->GetDictionary(0)->GetString("id");
            const TransitionDefinition* path = city->GetTransition(firstId);
            ASSERT_TRUE(path);
            // Built-in paths keep their number of points through the whole trip.
            EXPECT_EQ(path->Path()->Count(), transitions->GetDictionary(0)->GetArray("points")->Count());
        } else {
            // A city without paths has no map at all rather than an empty one, so callers have to
            // test for it before searching.
            EXPECT_FALSE(city->Transitions());
        }
    }
}

// Cuts two files at many lengths. Each cut must end in a null result: no crash, and no half-filled
// city.
TEST(CityDefinition, TruncatedFilesNeverCrashAndGiveNoRecord) {
    for (const char* name : {"faq", "london"}) {
        std::vector<std::uint8_t> bytes = CitySource::Compile(CityTest::Source(name));
        std::vector<std::size_t> lengths;
        // Tries each length up to 600. The file's own size bounds the loop too, since an uncut
        // file would load and fail the test.
        for (std::size_t n = 0; n < std::min<std::size_t>(bytes.size(), 600); ++n) {
            lengths.push_back(n);
        }
        // Spreads at most about 300 more cuts over the rest, to keep large files quick. For 90000
        // bytes the step is 90000 / 300 + 1 = 301, which gives 298 cuts.
        for (std::size_t n = 600; n < bytes.size(); n += bytes.size() / 300 + 1) {
            lengths.push_back(n);
        }
        // The steps can jump over this length. It is the hardest cut to notice, as just one byte
        // is missing.
        lengths.push_back(bytes.size() - 1);
        for (std::size_t n : lengths) {
            // The reader is told a shorter length over the same bytes. For the smallest lengths
            // even the header string is cut, so ReadString has to cope with the end as well.
            BinaryReader reader(bytes.data(), n);
            reader.ReadString();
            EXPECT_FALSE(CityDefinition::FromStream(reader)) << name << " cut at " << n;
        }
    }
}

TEST(CityDefinition, DamagedFilesAreRefused) {
    auto city = CitySource::Read(MinimalSource());
    std::vector<std::uint8_t> good = Write(*city);
    // The untouched bytes must load, or the refusals below would prove nothing about the damage.
    ASSERT_TRUE(ReadCompiled(good));

    // An unknown theme.
    city->SetThemeId("no-such-theme");
    {
        LogCapture log;
        std::vector<std::uint8_t> unknownTheme = Write(*city);
        BinaryReader reader(unknownTheme);
        reader.ReadString();
        EXPECT_FALSE(CityDefinition::FromStream(reader));
        EXPECT_TRUE(log->Contains("CityDefinition: Unknown theme no-such-theme in city mini."));
    }
    city->SetThemeId("tube");
    // A geometry record with bad flags: the transition shape's first field.
    auto shaped = CitySource::Read(MinimalSource(R"(, "transitionShapes": [{"points": [[0,0],[0,50],[50,50]]}])"));
    std::vector<std::uint8_t> bytes = Write(*shaped);
    BinaryWriter probe;
    // Written alone, the shape gives the byte pattern to look for in the whole file. That finds
    // its place without a fixed offset, which would shift with each change of the layout.
    shaped->TransitionGeos()[0]->ToStream(probe);
    auto at = std::search(bytes.begin(), bytes.end(), probe.Bytes().begin(), probe.Bytes().end());
    // Has to stop the test when nothing is found, because the next step writes through the
    // iterator.
    ASSERT_NE(at, bytes.end());
    *at = 9; // flags 9
    EXPECT_FALSE(ReadCompiled(bytes));
    // An enumeration value out of range: the crossing style follows the line count, found by its value.
    auto styled = CitySource::Read(MinimalSource(R"(, "lineCount": 5)"));
    std::vector<std::uint8_t> styleBytes = Write(*styled);
    const std::uint8_t pattern[] = {5, 0, 0, 0, 1, 0, 0, 0}; // line count 5, Tunnel
    auto style = std::search(styleBytes.begin(), styleBytes.end(), std::begin(pattern), std::end(pattern));
    ASSERT_NE(style, styleBytes.end());
    // Both values take four bytes with the lowest first, so bytes 0 to 3 are the line count and
    // byte 4 is the low byte of the style, which goes from 1 to 7.
    style[4] = 7;
    EXPECT_FALSE(ReadCompiled(styleBytes));
}

// The source is written and read back before the checks, so they show that a missing value is
// stored as missing and does not return as an empty string.
TEST(CityDefinition, OptionalFieldsAndTheDefaultsOfAFileWithout) {
    auto city = ReadCompiled(Write(*CitySource::Read(MinimalSource())));
    ASSERT_TRUE(city);
    EXPECT_FALSE(city->BaseCityId());
    EXPECT_FALSE(city->LeaderboardName());
    EXPECT_FALSE(city->LocaleId());
    for (GameMode mode : {GameMode::CLASSIC, GameMode::ZEN, GameMode::EXTREME, GameMode::SANDBOX}) {
        EXPECT_FALSE(city->GetLeaderboard(mode));
        // A mode with an empty list of required achievements is open from the start.
        EXPECT_TRUE(city->IsUnlocked(mode));
    }
    EXPECT_FALSE(city->Transitions());
    EXPECT_FALSE(city->GetTransition("menu-game"));
    EXPECT_EQ(city->Order(), 3);
    // A compiled city has a hull even without obstacles, just an empty one. A user-made city
    // without obstacles has none, so code that serves both must test the pointer.
    EXPECT_TRUE(city->GetObstacleHull()->IsEmpty());
    EXPECT_EQ(city->PreviewLineCount(), 0);
    // There are no preview lines, so index 0 is already past the end; the answer is null and not
    // an error.
    EXPECT_FALSE(city->GetPreviewLineGeo(0));
    EXPECT_EQ(city->GetPreviewLineIndex(-1), -1);
    EXPECT_FALSE(city->GetPoint("nowhere"));
}

TEST(CityDefinition, ThePhoneMenuGetsItsExtraPathsOnlyWithPathsOfItsOwn) {
    auto menu = CitySource::Read(CityTest::Source("menu-phone"));
    auto loaded = ReadCompiled(Write(*menu));
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(loaded->GetTransition("home-achievementsystem"));
    EXPECT_TRUE(menu->Transitions()->count("home-city"));
    // The same menu is written again with its paths removed. It then counts as a city without
    // paths, and loading adds no extra ones to it.
    menu->MakeTransitions().clear();
    auto bare = ReadCompiled(Write(*menu));
    ASSERT_TRUE(bare);
    EXPECT_FALSE(bare->Transitions());
    EXPECT_FALSE(bare->GetTransition("home-achievementsystem"));
}

TEST(CityDefinition, EditionOrderAndLeaderboardIds) {
    auto city = CitySource::Read(MinimalSource(R"(, "leaderboardName": "St. Petersburg, North")"));
    // For the id the name is put in lower case, the full stop and comma are dropped and spaces
    // become underscores. Extreme mode adds a suffix to the id and "(Extreme)" to the shown name.
    EXPECT_EQ(city->GetLeaderboardId(GameMode::CLASSIC), "st_petersburg_north");
    EXPECT_EQ(city->GetLeaderboardId(GameMode::EXTREME), "st_petersburg_north_extreme");
    EXPECT_EQ(city->GetLeaderboardName(GameMode::EXTREME), "St. Petersburg, North (Extreme)");
    city->SetId("chicago");
    // The order is chosen by id, and case matters: "chicago" gets the edition's value, while
    // "Chicago" matches nothing and keeps the source's 3.
    EXPECT_EQ(CityDefinition::UpdateCityOrderByK4XDLC(*city), 103001);
    city->SetId("Chicago");
    EXPECT_EQ(CityDefinition::UpdateCityOrderByK4XDLC(*city), 3);
}

TEST(CityDefinition, DerivedValuesAndUnlocking) {
    auto city = CitySource::Read(MinimalSource());
    const auto& allowed = city->AllowedTrains();
    // The source has three lines, yet there are seven lists, so their number does not follow the
    // line count here. Without settings per line they are all equal.
    ASSERT_EQ(allowed.size(), 7u);
    for (const auto& list : allowed) {
        EXPECT_EQ(list, allowed[0]);
        EXPECT_EQ(list.size(), 5u);
    }
    EXPECT_FALSE(city->HasFerries());
    city->UnlockableUpgrades(1).push_back(UpgradeDefinition(AssetType::Ferry, 1, 0, 1.0f, 0));
    // Called again after the upgrades were changed by hand, before anything derived from them is
    // asked for.
    city->OnLoad();
    EXPECT_TRUE(city->HasFerries());
    EXPECT_FLOAT_EQ(city->MaxZoom(), 1.5f);

    // With a requirement and no achievement check installed, the mode counts as locked.
    // Requirements belong to one mode, so classic is not affected.
    city->RequiredAchievements(GameMode::EXTREME).push_back("LONDON_A");
    EXPECT_FALSE(city->IsUnlocked(GameMode::EXTREME));
    EXPECT_TRUE(city->RequiresAchievement(GameMode::EXTREME));
    EXPECT_TRUE(city->IsDependentOnAchievement(GameMode::EXTREME, "LONDON_A"));
    EXPECT_FALSE(city->IsDependentOnAchievement(GameMode::CLASSIC, "LONDON_A"));
    CityDefinition::SetAchievementCheck([](const std::string& id) { return id == "LONDON_A"; });
    EXPECT_TRUE(city->IsUnlocked(GameMode::EXTREME));
    CityDefinition::SetAchievementCheck(nullptr);
}

// Each fault is valid JSON that spoils one key. This reader throws where the one for user-made
// cities carries on: "bridge" as crossing style is an error here, but becomes Tunnel there.
TEST(CityDefinition, SourcesAreCheckedStrictly) {
    ThemeDatabase::Instance().Load();
    const char* faults[] = {
        R"(, "theme": "nope")",
        R"(, "lineCount": 0)",
        R"(, "crossingStyle": "bridge")",
        R"(, "nameId": "NO_SUCH_KEY")",
        R"(, "upgrades": {"initial": ["Teleporter"], "unlocks": [[], []]})",
        R"(, "stationSpawns": {"cooldown": 6, "special": ["CIRCLE"], "schedule": []})",
        R"(, "obstacles": [{"points": [[0,0],[1,1]]}])",
        R"(, "transitions": [{"id": "a", "points": [[0,0],[1,1]]}, {"id": "a", "points": [[0,0],[1,1]]}])",
    };
    for (const char* fault : faults) {
        std::string text = fault;
        // Replace the key: later duplicates win in the parser, so the fault is appended.
        EXPECT_THROW(CitySource::Read(MinimalSource(text)), ContentError) << fault;
    }
}

// Group 0 takes locomotive kinds and group 1 the other upgrades. Both may be empty, but group 1
// may not be filled while group 0 is empty.
TEST(CityDefinition, SourceUpgradeGroupsFollowTheOfferRows) {
    auto unlocks = [](const char* groups) {
        return std::string(R"(, "upgrades": {"initial": [], "unlocks": )") + groups + "}";
    };
    struct Case {
        const char* groups;
        const char* message; // nullptr: the source reads
    };
    const Case cases[] = {
        {R"([[{"type": "Locomotive"}, {"type": "Tram"}], [{"type": "Line"}, {"type": "Crossing"}]])", nullptr},
        {R"([[], []])", nullptr},
        {R"([[{"type": "Line"}], [{"type": "Locomotive"}]])",
         "CitySource: \"upgrades\".\"unlocks\" group 0 holds the locomotive kinds only (Locomotive, Shinkansen, "
         "Tram), not Line"},
        {R"([[{"type": "Shinkansen"}], [{"type": "Carriage"}, {"type": "Locomotive"}]])",
         "CitySource: \"upgrades\".\"unlocks\" group 1 holds the upgrades other than locomotive kinds, not "
         "Locomotive"},
        {R"([[], [{"type": "Carriage"}]])",
         "CitySource: \"upgrades\".\"unlocks\" group 0 needs at least one locomotive kind when group 1 has "
         "upgrades"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.groups);
        if (c.message == nullptr) {
            EXPECT_TRUE(CitySource::Read(MinimalSource(unlocks(c.groups))));
            continue;
        }
        try {
            CitySource::Read(MinimalSource(unlocks(c.groups)));
            // Reached when the read did not throw. An exception of another type is not caught here
            // and fails the test too.
            ADD_FAILURE() << "read a source whose upgrade groups are the wrong way round";
        } catch (const ContentError& error) {
            EXPECT_EQ(std::string(error.what()), c.message);
        }
    }
}

// The first area starts at -0.2 and is 0.4 wide, so it ends at 0.2, inside the range. The second
// runs from -120 to 120 and is refused.
TEST(CityDefinition, SourceStartAreaIsTheViewsOriginRange) {
    // The start area places the view's origin (-1..1 across the world's free margin); world units are refused.
    EXPECT_TRUE(CitySource::Read(MinimalSource(R"(, "startArea": {"position": [-0.2, -0.2], "size": [0.4, 0.4]})")));
    try {
        CitySource::Read(MinimalSource(R"(, "startArea": {"position": [-120, -90], "size": [240, 180]})"));
        ADD_FAILURE() << "read a start area given in world units";
    } catch (const ContentError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "CitySource: startArea must lie within -1..1 on both axes (the view's origin, not world units)");
    }
}

TEST(CityDefinition, UnlockRequirementsTellWhichGoalUnlocksTheCity) {
    GlobalStateGuard guard;
    LocaleDatabase::Instance().Load();
    // The expected sentences are English, so the language is fixed instead of taken from whatever
    // test ran before.
    LocaleDatabase::Instance().SetCurrentLocale(LocaleDatabase::Instance().GetLocale("en_GB"));
    ASSERT_NE(LocaleDatabase::Instance().CurrentLocale(), nullptr);
    ThemeDatabase::Instance().Load();
    if (!CityDatabase::Instance().Item("london")) {
        // A database that was loaded without London would not read again on Load, so it is
        // released first.
        CityDatabase::ReleaseInstance();
        CityDatabase::Instance().Load();
    }
    ASSERT_NE(CityDatabase::Instance().Item("london"), nullptr);

    using Goal = CityDefinition::AchievementGoal;
    // In each entry the third value is the number of passengers and the fourth the day; the goals
    // here set one and leave the other at 0. The last value can name a sentence that replaces the
    // usual one.
    std::map<std::string, Goal> goals = {
        {"london_score", {"london", 1, 500, 0, std::nullopt}},
        {"paris_week", {"paris", 2, 0, 14, std::nullopt}},
        {"london_day", {"london", 2, 0, 10, std::nullopt}},
        {"london_lines", {"london", 1, 800, 0, StringId::ACHIEVEMENT_THREE_LINES}},
        {"berlin_score", {"berlin", 1, 300, 0, std::nullopt}},
        {"cairo_score", {"cairo", 1, 300, 0, std::nullopt}},
        {"osaka_score", {"osaka", 1, 300, 0, std::nullopt}},
    };
    // The lookup refers to the local map, so it must be cleared before the test ends. An unknown
    // id gives no goal, and with "nobody_knows" as sole requirement the sentence is empty.
    CityDefinition::SetAchievementGoalLookup([&](const std::string& achievementId) -> std::optional<Goal> {
        auto found = goals.find(achievementId);
        return found == goals.end() ? std::nullopt : std::optional<Goal>(found->second);
    });
    struct Case {
        GameMode mode;
        std::vector<std::string> required;
        const char* sentence;
    };
    // All are asked of Paris, so its own goal says "here". Day 14 becomes week 3 (14 / 7 + 1),
    // while 10, no multiple of 7, stays day 10. Several goals share one number: 500 for London and
    // 300 for Berlin are told as 300.
    const Case cases[] = {
        {GameMode::CLASSIC, {}, ""},
        {GameMode::CLASSIC, {"nobody_knows"}, ""},
        {GameMode::CLASSIC, {"london_score"}, "To unlock, carry 500 passengers in London."},
        {GameMode::EXTREME, {"paris_week"}, "To unlock, reach week 3 here in classic mode."},
        {GameMode::ZEN, {"london_day"}, "To unlock, reach day 10 in London in classic mode."},
        {GameMode::CLASSIC,
         {"london_lines"},
         "To unlock, carry 800 passengers in London using no more than three lines."},
        {GameMode::CLASSIC, {"london_score", "berlin_score"}, "To unlock, carry 300 passengers in London or Berlin."},
        {GameMode::CLASSIC,
         {"london_score", "berlin_score", "cairo_score", "osaka_score"},
         "To unlock, carry 300 passengers in London, Berlin, Cairo or Osaka."},
    };
    CityDefinition* paris = CityDatabase::Instance().Item("paris");
    ASSERT_NE(paris, nullptr);
    // Paris belongs to the shared database and its lists are changed in place. This copy lets each
    // case put back what it replaced, so later tests find the city as it was loaded.
    std::array<std::vector<std::string>, CityDefinition::PlayableModeCount> saved = paris->RequiredAchievements();
    for (const Case& c : cases) {
        paris->RequiredAchievements(c.mode) = c.required;
        EXPECT_EQ(paris->UnlockRequirements(c.mode).Text(), c.sentence) << c.required.size();
        paris->RequiredAchievements(c.mode) = saved[static_cast<std::size_t>(c.mode)];
    }
    CityDefinition::SetAchievementGoalLookup(nullptr);
}
