// A running game's saved record: what the game holds goes into it, and it writes and reads back unchanged.

#include "save/GameArchive.h"

#include "TestSupport.h"
#include "base/BinaryReader.h"
#include "base/BinaryWriter.h"
#include "content/CityDefinition.h"
#include "content/ThemeDatabase.h"
#include "music/AudioSystem.h"
#include "simulation/City.h"
#include "simulation/Game.h"
#include "simulation/Peep.h"
#include "simulation/Randomator.h"
#include "simulation/Station.h"
#include "simulation/common/TimeInterval.h"
#include "simulation/common/TimeScale.h"
#include "simulation/network/Line.h"
#include "simulation/network/Link.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// Plays short games on the london map, turns them into a GameArchive, sends that through bytes and
// back, and compares the game built from the result with the one that was saved. Start makes a new
// game, GameInProgress brings one to its second day, and Bytes and Read are the two halves of the
// trip. The definition, the random generator and the audio system belong to the fixture and serve
// the games of a test, which are locals and so end before them. The last test spoils copies of a
// saved city through Rebuilt and expects reader and writer alike to refuse them.
class GameArchiveGameTest : public ::testing::Test {
protected:
    void SetUp() override {
        ThemeDatabase::Instance().Load();
        london = CityDefinition::Load("london", false);
        // A fatal failure in SetUp keeps the test body from running, so the tests may dereference
        // london without asking again.
        ASSERT_TRUE(london);
    }

    // The city and the game get a pointer to the same generator, so a draw by one moves the
    // sequence the other sees.
    std::unique_ptr<Game> Start(GameMode mode, bool isDailyChallenge) {
        return std::make_unique<Game>(mode, std::make_unique<City>(*london, &random, 0, false), &random,
                                      isDailyChallenge, hub);
    }

    // Runs the city for `seconds` of clock time in frames of 1/20 s.
    static void Run(Game& game, float seconds) {
        const TimeInterval frame(0.05f, TimeScale::Single);
        // The sum of 0.05f steps is rounded, so the number of frames may be one off from seconds
        // times 20. Two games run for the same `seconds` still get the same number, because the
        // loop depends on nothing else.
        for (float t = 0.0f; t < seconds; t += 0.05f) {
            // The city alone is advanced. The score and the pending choices are not touched here,
            // which is why GameInProgress sets them itself.
            game.GetCity().Update(frame);
        }
    }

    // A game two days in: a line through the first three open stations, passengers waiting, a few deliveries
    // and an upgrade still to choose.
    std::unique_ptr<Game> GameInProgress(GameMode mode) {
        std::unique_ptr<Game> game = Start(mode, false);
        City& city = game->GetCity();
        EXPECT_GE(city.StationCount(), 3);
        game->Assets().AddAsset(AssetType::Line, false);
        Line* line = city.AddLine(city.GetStation(0), -1, false, nullptr);
        Link* link = line->FirstLink();
        // A link is given its far station after it is made: the first runs from station 0 to
        // station 1, and AppendLink then returns the next one, whose end becomes station 2. The
        // line is started once both ends are set.
        link->End().SetStation(city.GetStation(1));
        link = line->AppendLink(link, LineDirection::FORWARDS, true);
        link->End().SetStation(city.GetStation(2));
        line->Start(LineDirection::FORWARDS, nullptr, false, false, false);
        // 45 seconds of clock time end on day 2, which AResumedGameContinuesWhereItStood expects
        // by number.
        Run(*game, 45.0f);
        // Passengers appear on the music's pulses, which these tests do not run: a few are placed by hand.
        const StationType wanted[] = {StationType::SQUARE, StationType::TRIANGLE, StationType::CIRCLE};
        for (int i = 0; i < 3; ++i) {
            Station* station = city.GetStation(i);
            // Station i gets i + 1 passengers, so the three hold 1 + 2 + 3 = 6, the total the
            // resume test counts.
            for (int p = 0; p <= i; ++p) {
                StationType type = wanted[(i + p) % 3];
                // No passenger may want the kind of station it already stands at. Station 2 is
                // offered circle, square and triangle in turn; if it is a triangle itself, the
                // third passenger wants a star instead.
                type = type == station->Type() ? StationType::STAR : type;
                // The id comes from the city's own counter, so the counter has moved on by the
                // time of the save and the resume test can check that it is restored.
                station->AddPeep(std::make_unique<Peep>(nullptr, type, city.NextPeepId()));
            }
        }
        for (int i = 0; i < 7; ++i) {
            game->IncreaseScore();
        }
        game->SetPendingAssetCount(1);
        return game;
    }

    std::vector<std::uint8_t> Bytes(const GameArchive& archive) {
        BinaryWriter writer;
        // A function that returns a value cannot use ASSERT, so a refused write is recorded as a
        // failure and the test goes on with whatever the writer holds.
        EXPECT_TRUE(archive.ToStream(writer));
        return writer.Bytes();
    }

    std::unique_ptr<GameArchive> Read(const std::vector<std::uint8_t>& bytes) {
        BinaryReader reader(bytes);
        const CityDefinition* city = london.get();
        // The lookup knows london and answers null for another id. It hands out a plain pointer
        // that the fixture owns, so what is read must not outlive the fixture.
        return GameArchive::FromStream(
            reader, [city](std::string_view id) -> const CityDefinition* { return id == city->Id() ? city : nullptr; });
    }

    // The offset of the first byte that differs, or -1 when the two are the same.
    static long FirstDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
        const std::size_t n = std::min(a.size(), b.size());
        for (std::size_t i = 0; i < n; ++i) {
            if (a[i] != b[i]) {
                return static_cast<long>(i);
            }
        }
        // When one list is the beginning of the other, the first difference is where the shorter
        // one ends: lengths 10 and 12 with equal first ten bytes give 10.
        return a.size() == b.size() ? -1 : static_cast<long>(n);
    }

    std::unique_ptr<CityDefinition> london;
    // GoogleTest builds a new fixture for each test, so the generator starts from 11 every time,
    // whatever ran before.
    Randomator random{11};
    AudioSystem hub;
};

} // namespace

TEST_F(GameArchiveGameTest, RecordHoldsTheGame) {
    std::unique_ptr<Game> game = Start(GameMode::ZEN, false);
    game->SetPendingAssetCount(2);
    std::unique_ptr<GameArchive> archive = game->CreateArchive(GameArchiveMotive::PlayerQuit);
    ASSERT_TRUE(archive);
    EXPECT_EQ(archive->Motive(), GameArchiveMotive::PlayerQuit);
    EXPECT_EQ(archive->Mode(), GameMode::ZEN);
    // A game that is no daily challenge is recorded with -1 for the expiry.
    EXPECT_EQ(archive->DailyChallengeExpiry(), -1);
    EXPECT_EQ(archive->PendingAssetCount(), 2);
    EXPECT_EQ(archive->LastWeekAwardsProcessed(), game->LastWeekAwardsProcessed());
    ASSERT_TRUE(archive->City());
    EXPECT_EQ(archive->City()->DefinitionId(), london->Id());
    ASSERT_TRUE(archive->TotalAssets());
    ASSERT_EQ(archive->TotalAssets()->size(), static_cast<std::size_t>(AssetTypeCount));
    for (int type = 0; type < AssetTypeCount; ++type) {
        EXPECT_EQ(archive->TotalAssets()->at(static_cast<std::size_t>(type)),
                  game->Assets().GetTotalAssets(static_cast<AssetType>(type)));
    }
    // An untouched minimum of a running game is NoMinimum, unlike the 0 that a newly made
    // GameArchive holds.
    EXPECT_EQ(archive->RestrictedAssetMinimum()[0][0], GameArchive::NoMinimum);

    BinaryWriter writer;
    ASSERT_TRUE(archive->ToStream(writer));
    BinaryReader reader(writer.Bytes());
    // The lookup finds no city at all, and the record must still read: it keeps the city's id and
    // contents, and the definition is not needed until a Game is built from it.
    std::unique_ptr<GameArchive> read =
        GameArchive::FromStream(reader, [](std::string_view) -> const CityDefinition* { return nullptr; });
    ASSERT_TRUE(read);
    BinaryWriter again;
    ASSERT_TRUE(read->ToStream(again));
    // Comparing the bytes covers the written fields that have no check of their own above.
    EXPECT_EQ(again.Bytes(), writer.Bytes());
    EXPECT_EQ(read->City()->StationCount(), archive->City()->StationCount());
}

// A game started as a daily challenge through the constructor's flag gives no archive. One resumed
// from a record that carries an expiry does, as ADailyChallengeAndItsZoomComeBackFromTheRecord
// shows.
TEST_F(GameArchiveGameTest, DailyChallengeIsNotSaved) {
    std::unique_ptr<Game> game = Start(GameMode::CLASSIC, true);
    EXPECT_FALSE(game->CreateArchive(GameArchiveMotive::AppDeactivated));
}

TEST_F(GameArchiveGameTest, SaveLoadSaveGivesTheSameBytes) {
    for (GameMode mode : {GameMode::CLASSIC, GameMode::ZEN, GameMode::SANDBOX}) {
        SCOPED_TRACE(static_cast<int>(mode));
        std::unique_ptr<Game> game = GameInProgress(mode);
        std::unique_ptr<GameArchive> saved = game->CreateArchive(GameArchiveMotive::AppDeactivated);
        ASSERT_TRUE(saved);
        const std::vector<std::uint8_t> first = Bytes(*saved);
        std::unique_ptr<GameArchive> loaded = Read(first);
        ASSERT_TRUE(loaded);

        Game resumed(*loaded, true, hub);
        // No frame may run between the resume and this save, since a moved clock would change the
        // bytes.
        std::unique_ptr<GameArchive> again = resumed.CreateArchive(GameArchiveMotive::AppDeactivated);
        ASSERT_TRUE(again);
        // Each archive is stamped with the time of its making, so the second would differ from the
        // first by that alone. The stamp is copied to leave the game's own state as the thing
        // compared.
        again->SetUtcTimestamp(saved->UtcTimestamp());
        const std::vector<std::uint8_t> second = Bytes(*again);
        EXPECT_EQ(FirstDifference(first, second), -1) << first.size() << " and " << second.size() << " bytes";
    }
}

TEST_F(GameArchiveGameTest, AResumedGameContinuesWhereItStood) {
    std::unique_ptr<Game> game = GameInProgress(GameMode::CLASSIC);
    std::unique_ptr<GameArchive> loaded = Read(Bytes(*game->CreateArchive(GameArchiveMotive::AppDeactivated)));
    ASSERT_TRUE(loaded);
    Game resumed(*loaded, false, hub);

    // These refer to the live cities, not to copies, so the checks after the two Run calls below
    // see the later state.
    const City& before = game->GetCity();
    const City& after = resumed.GetCity();
    EXPECT_EQ(after.Clock().Time(), before.Clock().Time());
    EXPECT_EQ(after.Clock().Day(), 2);
    EXPECT_EQ(static_cast<int>(after.Clock().Hour()), static_cast<int>(before.Clock().Hour()));
    EXPECT_EQ(resumed.Mode(), GameMode::CLASSIC);
    EXPECT_EQ(resumed.Score(), 7);
    EXPECT_EQ(resumed.PendingAssetCount(), 1);
    EXPECT_EQ(resumed.Day(), 2);
    // The next pulse is due on the first whole hour not yet passed: an hour of 7.3 gives 8, and
    // exactly 7 gives 7.
    EXPECT_EQ(resumed.NextPulseHour(), static_cast<int>(std::ceil(before.Clock().Hour())));
    EXPECT_EQ(resumed.Sync().State, AudioSyncState::WaitForFirstPulse);
    EXPECT_EQ(resumed.ZoomEndTime(), game->ZoomEndTime());
    EXPECT_EQ(resumed.GetZoomAtTime(after.Clock().ZoomTime()), game->GetZoomAtTime(before.Clock().ZoomTime()));

    ASSERT_EQ(after.NumStations(), before.NumStations());
    int waiting = 0;
    // All slots are walked, empty ones too, because a station has to return to the slot it had and
    // not merely be present.
    for (int slot = 0; slot < City::MAX_STATION_COUNT; ++slot) {
        const Station* was = before.GetSlot(slot);
        const Station* is = after.GetSlot(slot);
        // Once this holds, testing `was` is enough to know that `is` may be dereferenced as well.
        ASSERT_EQ(was == nullptr, is == nullptr) << slot;
        if (was) {
            EXPECT_EQ(is->Type(), was->Type()) << slot;
            EXPECT_EQ(is->Position(), was->Position()) << slot;
            EXPECT_EQ(is->PeepCount(), was->PeepCount()) << slot;
            waiting += is->PeepCount();
        }
    }
    // Equal counts would also hold if both cities were empty; the fixed number proves that the
    // passengers placed by hand came through.
    EXPECT_EQ(waiting, 6);
    // No passenger id is handed out twice.
    EXPECT_EQ(after.PeekNextPeepId(), before.PeekNextPeepId());
    ASSERT_EQ(after.LineCount(), before.LineCount());
    EXPECT_EQ(after.GetLine(0)->Count(), before.GetLine(0)->Count());
    EXPECT_EQ(after.GetLine(0)->TrainCount(), before.GetLine(0)->TrainCount());
    for (int type = 0; type < AssetTypeCount; ++type) {
        EXPECT_EQ(resumed.Assets().GetTotalAssets(static_cast<AssetType>(type)),
                  game->Assets().GetTotalAssets(static_cast<AssetType>(type)))
            << type;
    }

    // Both run on alike: the resumed city's clock and stations move as the original's do.
    Run(*game, 20.0f);
    Run(resumed, 20.0f);
    EXPECT_EQ(after.Clock().Day(), before.Clock().Day());
    // Straight after loading the clocks match exactly; after 20 seconds of frames a thousandth is
    // allowed.
    EXPECT_NEAR(after.Clock().Time(), before.Clock().Time(), 1e-3f);
}

TEST_F(GameArchiveGameTest, ADailyChallengeAndItsZoomComeBackFromTheRecord) {
    std::unique_ptr<Game> game = GameInProgress(GameMode::CLASSIC);
    std::unique_ptr<GameArchive> saved = game->CreateArchive(GameArchiveMotive::AppDeactivated);
    ASSERT_TRUE(saved);
    // Below 2147483647, the largest expiry the file can hold, so it comes back unchanged.
    saved->SetDailyChallengeExpiry(1900000000);
    saved->SetIsFirstDailyChallengeAttempt(true);
    saved->SetZoomEnd(0.0f); // none stored: the map's end zoom
    std::unique_ptr<GameArchive> loaded = Read(Bytes(*saved));
    ASSERT_TRUE(loaded);

    Game resumed(*loaded, false, hub);
    EXPECT_TRUE(resumed.IsDailyChallenge());
    EXPECT_FALSE(resumed.CanRestart());
    EXPECT_EQ(resumed.DailyChallengeExpiry(), 1900000000);
    EXPECT_TRUE(resumed.IsFirstDailyChallengeAttempt());
    // A time far past the end of any zoom gives the final zoom, which must be london's since the
    // record stored 0.
    EXPECT_EQ(resumed.GetZoomAtTime(1.0e6f), london->EndZoom());
    std::unique_ptr<GameArchive> again = resumed.CreateArchive(GameArchiveMotive::PlayerQuit);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->DailyChallengeExpiry(), 1900000000);
    EXPECT_TRUE(again->IsFirstDailyChallengeAttempt());

    // A record whose city this build does not have makes no game, with a message saying which.
    GameArchive elsewhere;
    elsewhere.SetCity(std::make_unique<CityArchive>(nullptr, "atlantis"));
    // With the movie and the statistics filled in, the unknown city is what the constructor has to
    // name.
    elsewhere.SetMovie(std::make_unique<MovieArchive>());
    elsewhere.SetStatistics(StatisticsArchive());
    try {
        // The constructor is expected to throw, so the next line is reached just when a game was
        // wrongly made.
        Game none(elsewhere, true, hub);
        ADD_FAILURE() << "a game without its city";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("atlantis"), std::string::npos);
    }
}

namespace {

// The city record again, each station and line passed through `station` and `line` on the way.
std::unique_ptr<CityArchive> Rebuilt(const CityArchive& source, const std::function<void(StationArchive&)>& station,
                                     const std::function<LineArchive(const LineArchive&)>& line) {
    auto city = std::make_unique<CityArchive>(source.Definition(), source.DefinitionId());
    city->SetPlanner(source.Planner());
    city->SetTime(source.Time());
    city->SetOrigin(source.Origin());
    city->SetCityCentre(source.CityCentre());
    city->SetTripCount(source.TripCount());
    for (int i = 0; i < source.StationCount(); ++i) {
        // The station is copied before `station` edits it, so the source stays as it was. The
        // index is the place in the record, not the station's id.
        StationArchive copy = source.GetStation(i);
        station(copy);
        city->AddStation(copy);
    }
    for (int i = 0; i < source.LineCount(); ++i) {
        city->AddLine(line(source.GetLine(i)));
    }
    return city;
}

} // namespace

TEST_F(GameArchiveGameTest, NetworksTheCityCannotHoldAreRefusedWithTheReasonAndNeverWritten) {
    std::unique_ptr<Game> game = GameInProgress(GameMode::CLASSIC);
    std::unique_ptr<GameArchive> archive = game->CreateArchive(GameArchiveMotive::AppDeactivated);
    ASSERT_TRUE(archive);
    // This refers to the city inside the archive, which SetCity replaces in the loop below.
    // Whatever is needed from it, the expected messages included, is therefore taken before the
    // loop starts.
    const CityArchive& city = *archive->City();
    ASSERT_EQ(city.LineCount(), 1);
    ASSERT_GE(city.GetLine(0).LinkCount(), 1);
    const int firstStation = city.GetStation(0).Id();
    const auto same = [](const LineArchive& line) { return line; };
    const auto keep = [](StationArchive&) {};
    struct Case {
        const char* name;
        std::unique_ptr<CityArchive> city;
        std::string reason;
    };
    // Case owns its city through a unique_ptr and cannot be copied, so the cases are pushed one by
    // one; an initializer list would have to copy them.
    std::vector<Case> cases;
    cases.push_back({"a line beyond the city's lines",
                     Rebuilt(city, keep,
                             [&](const LineArchive& line) {
                                 LineArchive copy = line;
                                 // Indices run from 0 to LineCount() - 1, so this is the first one
                                 // out of range.
                                 copy.SetIndex(london->LineCount());
                                 return copy;
                             }),
                     "CityArchive: Line " + std::to_string(london->LineCount()) + " lies beyond the " +
                         std::to_string(london->LineCount()) + " lines of london."});
    cases.push_back({"a link from a station to itself",
                     Rebuilt(city, keep,
                             [](const LineArchive& line) {
                                 // The line starts empty and receives a single altered link, so no
                                 // following link depends on the end that was moved.
                                 LineArchive copy;
                                 copy.SetIndex(line.Index());
                                 LinkArchive link = line.GetLink(0);
                                 LinkStopArchive end = link.GetStop(1);
                                 end.SetStationId(link.GetStop(0).StationId());
                                 // `end` is a copy of the stop and has to be put back for the
                                 // change to count.
                                 link.SetStop(1, end);
                                 copy.AddLink(link);
                                 return copy;
                             }),
                     ""});
    cases.push_back({"a station far outside the city",
                     Rebuilt(
                         city,
                         [&](StationArchive& station) {
                             if (station.Id() == firstStation) {
                                 // The position is finite, so the refusal must come from a range
                                 // check and not from a test for NaN or infinity.
                                 station.SetPosition(Vector2(1.4e20f, 3.0f));
                             }
                         },
                         same),
                     ""});
    const int link = city.GetLine(0).GetLink(0).Id();
    // The reasons of the second and third case are filled in by position; a case inserted before
    // them shifts these indices.
    cases[1].reason = "LinkArchive: Link " + std::to_string(link) + " runs from station " +
                      std::to_string(city.GetLine(0).GetLink(0).GetStop(0).StationId()) + " to itself.";
    cases[2].reason = "StationArchive: Station " + std::to_string(firstStation) +
                      " stands at (1.4E+20, 3), outside "
                      "every city.";
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each case keeps an earlier message from passing for this one.
        LogCapture log;
        // The city record as it would stand in a damaged file: its reader refuses it and says why.
        BinaryWriter cityBytes;
        // A city record writes itself even when spoilt. The refusal comes from its reader, and
        // from GameArchive::ToStream further down.
        ASSERT_TRUE(c.city->ToStream(cityBytes));
        BinaryReader reader(cityBytes.Bytes());
        const CityDefinition* definition = london.get();
        // The lookup gives london for whatever id it is asked, since the message about lines
        // quotes that city's line count.
        EXPECT_FALSE(CityArchive::FromStream(reader, [definition](std::string_view) { return definition; }));
        EXPECT_TRUE(log->Contains(c.reason)) << c.reason;
        // A game holding it writes nothing rather than a record that would not read back.
        archive->SetCity(std::move(c.city));
        BinaryWriter writer;
        EXPECT_FALSE(archive->ToStream(writer));
        EXPECT_EQ(writer.Size(), 0u);
    }
}
