// The saved game across runs of the application: written when the application pauses or quits during a game,
// resumed at the next start and kept until a newer save; one that is damaged, cannot be resumed or did not survive
// its last resume is kept aside and the menu starts; a lost game leaves none.

#include "../save/ProfileTestSupport.h"
#include "MainTestSupport.h"
#include "TestSupport.h"
#include "app/Main.h"
#include "base/BinaryReader.h"
#include "base/BinaryWriter.h"
#include "base/Constants.h"
#include "content/CityDatabase.h"
#include "content/CityDefinition.h"
#include "content/ThemeDatabase.h"
#include "geometry/GeoFactory.h"
#include "ingame/MessageSystem.h"
#include "menus/MenuController.h"
#include "music/AudioSystem.h"
#include "save/GameArchiveFile.h"
#include "simulation/City.h"
#include "simulation/Game.h"
#include "simulation/GameController.h"
#include "simulation/Randomator.h"
#include "simulation/common/TimeInterval.h"
#include "simulation/common/TimeScale.h"

#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class SavedGameStartupTest : public ProfileFolderTest {
protected:
    GlobalStateGuard globals; // start-up loads locales and sets the frame rate

    void SetUp() override {
        ProfileFolderTest::SetUp();
        Engine::Get().SetScreen(std::make_shared<NullScreen>(1280, 720, 0.0f));
        Engine::Get().Time() = EngineTime();
    }
    void TearDown() override {
        main.reset();
        MessageSystem::Instance().Reset();
        Engine::Get().SetScreen(std::make_shared<NullScreen>());
        if (Constants::CIRCLE_RESOLUTION != circleResolution) {
            Constants::CIRCLE_RESOLUTION = circleResolution;
            GeoFactory::Instance().HandleResolutionChanged();
        }
        ProfileFolderTest::TearDown();
    }

    // The bytes of a saved game of London, its clock at `clockTime`, with the given motive.
    static std::vector<std::uint8_t> SavedLondon(float clockTime, GameArchiveMotive motive) {
        ThemeDatabase::Instance().Load();
        std::unique_ptr<CityDefinition> london = CityDefinition::Load("london", false);
        EXPECT_TRUE(london);
        Randomator random(5);
        AudioSystem hub;
        Game game(GameMode::CLASSIC, std::make_unique<City>(*london, &random, 0, false), &random, false, hub);
        const TimeInterval frame(0.05f, TimeScale::Single);
        while (game.GetCity().Clock().Time() < clockTime) {
            game.GetCity().Update(frame);
        }
        std::unique_ptr<GameArchive> archive = game.CreateArchive(motive);
        BinaryWriter writer;
        EXPECT_TRUE(archive && archive->ToStream(writer));
        return writer.Bytes();
    }

    void WriteSaved(const std::vector<std::uint8_t>& bytes) {
        WriteRaw(Profile::ArchiveFileName, std::string(bytes.begin(), bytes.end()));
    }

    void StartApplication(const std::string& startCity = {}) {
        main = std::make_unique<Main>();
        main->SetStartGameCityId(startCity);
        main->Start();
    }

    void Frame(float dt = 1.0f / 60.0f) { RunMainFrame(*main, dt); }

    // A saved game of London as the game writes it (with its check beside it), its clock at `clockTime`.
    std::vector<std::uint8_t> SaveLondonAsTheGameDoes(float clockTime) {
        std::vector<std::uint8_t> bytes = SavedLondon(clockTime, GameArchiveMotive::AppDeactivated);
        EXPECT_TRUE(GameArchiveFile::Write(Engine::Get().GetStorage(), bytes));
        return bytes;
    }

    // A start of the application with a fresh profile, as a new process makes; true when it resumed a game.
    bool Restart() {
        main.reset();
        Profile::Instance().Reset();
        StartApplication();
        return main->IsInGame();
    }

    // A child process's work: past the resume's trial, it says so on `ready`, then plays a few frames and saves
    // as a quit does, over and over, until it is killed.
    [[noreturn]] void PlayAndSaveForever(int ready) {
        for (int frame = 0; frame < 12; ++frame) {
            Frame();
        }
        const char byte = 1;
        if (::write(ready, &byte, 1) != 1) {
            ::_exit(3);
        }
        for (;;) {
            for (int frame = 0; frame < 5; ++frame) {
                Frame();
            }
            main->OnApplicationQuit();
        }
    }

    static std::string Unreadable() { return std::string(Profile::ArchiveFileName) + Profile::UnreadableSuffix; }

    int circleResolution = Constants::CIRCLE_RESOLUTION;
    std::unique_ptr<Main> main;
};

} // namespace

TEST_F(SavedGameStartupTest, StartsStraightIntoTheSavedGameAndKeepsItUntilANewerOne) {
    const std::vector<std::uint8_t> bytes = SaveLondonAsTheGameDoes(30.0f);
    LogCapture log;
    StartApplication();
    ASSERT_TRUE(main->IsInGame());
    ASSERT_NE(main->CurrentGame(), nullptr);
    const Clock& clock = main->CurrentGame()->GetCity().Clock();
    EXPECT_GE(clock.Time(), 30.0f);
    EXPECT_EQ(clock.Day(), 1);
    EXPECT_EQ(main->CurrentGame()->GetCity().Definition().Id(), "london");
    EXPECT_TRUE(log->Contains("Profile: Loaded game archive."));
    // A kill from here on still finds the game: the record stays until a newer one is in its place.
    EXPECT_EQ(ReadRaw(Profile::ArchiveFileName), std::string(bytes.begin(), bytes.end()));
    EXPECT_TRUE(Exists(GameArchiveFile::ResumeMarkerName));
    for (int frame = 0; frame < 12; ++frame) {
        Frame();
    }
    EXPECT_FALSE(Exists(GameArchiveFile::ResumeMarkerName)); // the resumed game runs
    main->OnApplicationQuit();
    EXPECT_NE(ReadRaw(Profile::ArchiveFileName), std::string(bytes.begin(), bytes.end()));
    EXPECT_EQ(GameArchiveFile::Read(Engine::Get().GetStorage()).status, GameArchiveFile::ReadStatus::Read);
}

TEST_F(SavedGameStartupTest, ARecordWhoseResumeTwiceInARowNeverGotTheGameRunningIsNotResumedAgain) {
    const std::vector<std::uint8_t> bytes = SaveLondonAsTheGameDoes(10.0f);
    StartApplication();
    ASSERT_TRUE(main->IsInGame());
    // The application ends here as a crash would, before the resumed game ran a frame: once may have been a kill,
    // and the record is resumed again.
    main.reset();
    Profile::Instance().Reset();
    {
        LogCapture once;
        StartApplication();
        ASSERT_TRUE(main->IsInGame());
        EXPECT_TRUE(once->Contains("Main: The saved game's last resume was cut short; it is resumed once more."));
    }
    main.reset();
    Profile::Instance().Reset();

    LogCapture log;
    StartApplication();
    EXPECT_FALSE(main->IsInGame());
    EXPECT_NE(dynamic_cast<MenuController*>(main->Controller()), nullptr);
    EXPECT_TRUE(log->Contains("Main: The saved game did not survive its last resume; it is kept aside and the menu "
                              "starts."));
    EXPECT_FALSE(Exists(Profile::ArchiveFileName));
    EXPECT_FALSE(Exists(GameArchiveFile::ResumeMarkerName));
    EXPECT_EQ(ReadRaw(Unreadable()), std::string(bytes.begin(), bytes.end()));
}

TEST_F(SavedGameStartupTest, ADamagedSavedGameIsKeptAsideAndTheMenuStarts) {
    const std::vector<std::uint8_t> good = SavedLondon(10.0f, GameArchiveMotive::AppDeactivated);
    // Four bytes changed anywhere in the record: a sample of places through the whole of it.
    for (std::size_t at = 16; at + 4 <= good.size(); at += good.size() / 7) {
        SCOPED_TRACE("damaged at " + std::to_string(at));
        ASSERT_TRUE(GameArchiveFile::Write(Engine::Get().GetStorage(), good));
        std::vector<std::uint8_t> damaged = good;
        for (std::size_t i = 0; i < 4; ++i) {
            damaged[at + i] = static_cast<std::uint8_t>(damaged[at + i] + 1 + i);
        }
        WriteSaved(damaged);
        std::filesystem::remove(PathOf(Unreadable()));
        Profile::Instance().Reset();
        LogCapture log;
        StartApplication();
        EXPECT_FALSE(main->IsInGame());
        EXPECT_TRUE(log->Contains("Profile: Failed to load game archive."));
        EXPECT_FALSE(Exists(Profile::ArchiveFileName));
        EXPECT_EQ(ReadRaw(Unreadable()), std::string(damaged.begin(), damaged.end()));
        main.reset();
    }
}

TEST_F(SavedGameStartupTest, TheCommandLineCityWinsOverTheSavedGame) {
    const std::vector<std::uint8_t> bytes = SaveLondonAsTheGameDoes(10.0f);
    LogCapture log;
    StartApplication("paris");
    ASSERT_TRUE(main->IsInGame());
    EXPECT_EQ(main->CurrentGame()->GetCity().Definition().Id(), "paris");
    EXPECT_TRUE(log->Contains("Main: Starting a game on paris as the command line asks; the saved game in " +
                              Profile::Instance().ArchivePath() + " is not resumed."));
    EXPECT_EQ(ReadRaw(Profile::ArchiveFileName), std::string(bytes.begin(), bytes.end()));
    main.reset();

    // A city the command line names that does not exist leaves the saved game to resume.
    Profile::Instance().Reset();
    log->Clear();
    StartApplication("atlantis");
    ASSERT_TRUE(main->IsInGame());
    EXPECT_EQ(main->CurrentGame()->GetCity().Definition().Id(), "london");
    EXPECT_TRUE(log->Contains("Main: No city 'atlantis' to start a game on; resuming the saved game."));
}

TEST_F(SavedGameStartupTest, ALostGameEndsAndTheNextStartGoesToTheMenu) {
    StartApplication();
    const CityDefinition* london = CityDatabase::Instance().Item("london");
    ASSERT_NE(london, nullptr);
    main->StartGame(GameMode::CLASSIC, nullptr, *london);
    Game* game = main->CurrentGame();
    ASSERT_NE(game, nullptr);
    // Saved on the way (the save a quit writes, which leaves the game running).
    main->OnApplicationQuit();
    ASSERT_TRUE(Exists(Profile::ArchiveFileName));
    // No lines: a station overcrowds within days.
    for (int frame = 0; frame < 20000 && !game->IsOver(); ++frame) {
        Frame(0.1f);
    }
    ASSERT_TRUE(game->IsOver());
    EXPECT_EQ(game->Screen(), GameScreen::GameOver);
    EXPECT_FALSE(Exists(Profile::ArchiveFileName));
    EXPECT_EQ(Profile::Instance().LocalSavedGame(), nullptr);
    const float end = game->GetCity().Clock().Time();
    for (int frame = 0; frame < 60; ++frame) {
        Frame(0.1f);
    }
    EXPECT_EQ(game->GetCity().Clock().Time(), end); // the clock of a finished game stands still
    main->OnApplicationQuit();
    EXPECT_FALSE(Exists(Profile::ArchiveFileName));
    main.reset();

    Profile::Instance().Reset();
    StartApplication();
    EXPECT_FALSE(main->IsInGame());
    EXPECT_NE(dynamic_cast<MenuController*>(main->Controller()), nullptr);
}

TEST_F(SavedGameStartupTest, TemporaryFilesOfKilledWritesAreSweptAtStartUp) {
    // A process that is gone: a child that has exited and been waited for.
    const pid_t gone = ::fork();
    ASSERT_GE(gone, 0);
    if (gone == 0) {
        ::_exit(0);
    }
    ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
    // A live process of this program, which may be writing: a child that waits to be killed.
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        for (;;) {
            ::pause();
        }
    }
    const std::string goneTemp = std::string(Profile::ArchiveFileName) + ".tmp-" + std::to_string(gone);
    const std::string ownTemp = std::string(Profile::RoamingFileName) + ".tmp-" + std::to_string(::getpid());
    const std::string otherProgram = std::string(Profile::LocalFileName) + ".tmp-1"; // init runs another program
    const std::string liveTemp = std::string(Profile::ArchiveFileName) + ".tmp-" + std::to_string(writer);
    const std::vector<std::string> notOurs = {"notes.tmp-12ab", "notes.tmp-", ".tmp-5", "notes.tmp-0012"};
    for (const std::string& name : {goneTemp, ownTemp, otherProgram, liveTemp}) {
        WriteRaw(name, "partial");
    }
    for (const std::string& name : notOurs) {
        WriteRaw(name, "someone else's");
    }
    LogCapture log;
    StartApplication();
    ::kill(writer, SIGKILL);
    ::waitpid(writer, nullptr, 0);
    for (const std::string& name : {goneTemp, ownTemp, otherProgram}) {
        EXPECT_FALSE(Exists(name)) << name;
        EXPECT_TRUE(
            log->Contains("Main: Removed '" + name + "', left in the data folder by a write that never finished."))
            << name;
    }
    EXPECT_TRUE(Exists(liveTemp));
    for (const std::string& name : notOurs) {
        EXPECT_TRUE(Exists(name)) << name;
    }
}

TEST_F(SavedGameStartupTest, ASavedGameThatCannotBeResumedIsKeptAsideAndTheMenuStarts) {
    struct Case {
        const char* name;
        std::function<std::vector<std::uint8_t>()> bytes;
        const char* line;
    };
    const std::vector<Case> cases = {
        {"not a record",
         [] {
             return std::vector<std::uint8_t>{1, 2, 3, 4, 5};
         },
         "Profile: Failed to load game archive."},
        {"cut short",
         [] {
             std::vector<std::uint8_t> bytes = SavedLondon(5.0f, GameArchiveMotive::AppDeactivated);
             bytes.resize(bytes.size() / 2);
             return bytes;
         },
         "Profile: Failed to load game archive."},
        {"a map that is not installed",
         [] {
             std::vector<std::uint8_t> bytes = SavedLondon(5.0f, GameArchiveMotive::AppDeactivated);
             BinaryReader reader(bytes);
             std::unique_ptr<GameArchive> archive = GameArchive::FromStream(reader);
             auto city = std::make_unique<CityArchive>(nullptr, "atlantis");
             archive->SetCity(std::move(city));
             BinaryWriter writer;
             archive->ToStream(writer);
             return writer.Bytes();
         },
         "Profile: Failed to load game archive, definition could not be found. You may have uninstalled the map."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t> bytes = c.bytes();
        WriteSaved(bytes);
        std::filesystem::remove(PathOf(std::string(Profile::ArchiveFileName) + Profile::UnreadableSuffix));
        Profile::Instance().Reset();
        LogCapture log;
        StartApplication();
        EXPECT_FALSE(main->IsInGame());
        EXPECT_NE(dynamic_cast<MenuController*>(main->Controller()), nullptr);
        EXPECT_TRUE(log->Contains(c.line));
        EXPECT_FALSE(Exists(Profile::ArchiveFileName));
        EXPECT_EQ(ReadRaw(std::string(Profile::ArchiveFileName) + Profile::UnreadableSuffix),
                  std::string(bytes.begin(), bytes.end()));
        main.reset();
    }
}

TEST_F(SavedGameStartupTest, ACityThatCannotBeRebuiltIsWarnedAboutAndKept) {
    // The record reads, but a link of its line names a station the city does not hold.
    std::vector<std::uint8_t> bytes = SavedLondon(5.0f, GameArchiveMotive::AppDeactivated);
    {
        BinaryReader reader(bytes);
        std::unique_ptr<GameArchive> archive = GameArchive::FromStream(reader);
        ASSERT_TRUE(archive);
        const CityArchive& source = *archive->City();
        // No city database is loaded before the application starts: the city goes by its id.
        auto city = std::make_unique<CityArchive>(source.Definition(), source.DefinitionId());
        city->SetTime(source.Time());
        for (int i = 0; i < source.StationCount(); ++i) {
            city->AddStation(source.GetStation(i));
        }
        LineArchive line;
        LinkArchive link;
        link.SetId(1);
        LinkStopArchive start, end;
        start.SetStationId(source.GetStation(0).Id());
        end.SetStationId(120);
        link.SetStop(0, start);
        link.SetStop(1, end);
        line.AddLink(link);
        city->AddLine(line);
        archive->SetCity(std::move(city));
        BinaryWriter writer;
        ASSERT_TRUE(archive->ToStream(writer));
        bytes = writer.Bytes();
    }
    WriteSaved(bytes);
    LogCapture log;
    StartApplication();
    EXPECT_FALSE(main->IsInGame());
    EXPECT_TRUE(log->Contains("Profile: Loaded game archive."));
    bool warned = false;
    for (const std::string& text : log->Texts()) {
        warned = warned || text.rfind("Main: Failed to unarchive game.\n", 0) == 0;
    }
    EXPECT_TRUE(warned);
    EXPECT_FALSE(Exists(Profile::ArchiveFileName));
    EXPECT_TRUE(Exists(std::string(Profile::ArchiveFileName) + Profile::UnreadableSuffix));
}

TEST_F(SavedGameStartupTest, PausingSavesTheGameAndItStaysUntilANewerSave) {
    StartApplication();
    const CityDefinition* london = CityDatabase::Instance().Item("london");
    ASSERT_NE(london, nullptr);
    main->StartGame(GameMode::ZEN, nullptr, *london);
    ASSERT_TRUE(main->IsInGame());

    main->OnApplicationPause(true);
    ASSERT_TRUE(Exists(Profile::ArchiveFileName));
    ASSERT_NE(Profile::Instance().LocalSavedGame(), nullptr);
    EXPECT_EQ(Profile::Instance().LocalSavedGame()->Motive(), GameArchiveMotive::AppDeactivated);
    EXPECT_EQ(Profile::Instance().LocalSavedGame()->Mode(), GameMode::ZEN);
    {
        const std::string text = ReadRaw(Profile::ArchiveFileName);
        const std::vector<std::uint8_t> stored(text.begin(), text.end());
        BinaryReader reader(stored);
        std::unique_ptr<GameArchive> read = GameArchive::FromStream(reader);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->Motive(), GameArchiveMotive::AppDeactivated);
    }
    // Back from the background, the pause's save stays until a newer one replaces it: a kill in between
    // resumes the game where it was paused.
    main->OnApplicationPause(false);
    EXPECT_TRUE(Exists(Profile::ArchiveFileName));
    ASSERT_NE(Profile::Instance().LocalSavedGame(), nullptr);
    EXPECT_EQ(Profile::Instance().LocalSavedGame()->Motive(), GameArchiveMotive::AppDeactivated);

    // A saved game written for another reason outlives the application's return too.
    std::unique_ptr<GameArchive> quit = main->CurrentGame()->CreateArchive(GameArchiveMotive::PlayerQuit);
    ASSERT_TRUE(Profile::Instance().SetLocalSavedGame(std::move(quit)));
    main->OnApplicationPause(false);
    EXPECT_TRUE(Exists(Profile::ArchiveFileName));
    EXPECT_NE(Profile::Instance().LocalSavedGame(), nullptr);

    // Quitting the application in a game keeps it for the next start.
    Profile::Instance().SetLocalSavedGame(nullptr);
    main->OnApplicationQuit();
    EXPECT_TRUE(Exists(Profile::ArchiveFileName));
}

TEST_F(SavedGameStartupTest, LeavingForTheMenuSavesTheGameAsQuit) {
    StartApplication();
    const CityDefinition* london = CityDatabase::Instance().Item("london");
    ASSERT_NE(london, nullptr);
    main->StartGame(GameMode::CLASSIC, nullptr, *london);
    main->CurrentGame()->OnExitToMenu();
    EXPECT_FALSE(main->IsInGame());
    ASSERT_NE(Profile::Instance().LocalSavedGame(), nullptr);
    EXPECT_EQ(Profile::Instance().LocalSavedGame()->Motive(), GameArchiveMotive::PlayerQuit);
    EXPECT_TRUE(Exists(Profile::ArchiveFileName));
    // Nothing is saved of a game that is over.
    main->StartGame(GameMode::CLASSIC, nullptr, *london);
    Profile::Instance().SetLocalSavedGame(nullptr);
    main->CurrentGame()->SetIsOver(true);
    main->OnApplicationPause(true);
    EXPECT_FALSE(Exists(Profile::ArchiveFileName));
}

// A child resumes the saved game and is killed at a frame of the resume's trial (0 to 9 frames in). One such kill
// leaves the record to resume at the next start, which gets the game running and the mark gone; only a second
// kill in a row during the trial keeps the record aside.
TEST_F(SavedGameStartupTest, AKillDuringTheResumesTrialSetsTheRecordAsideOnlyTheSecondTimeInARow) {
    std::mt19937 random(20261228u);
    std::uniform_int_distribution<int> trialFrame(0, 9);
    SaveLondonAsTheGameDoes(5.0f);
    // Resumes the record in a child, killed `frames` frames in; true when the child resumed and was killed then.
    auto resumeAndKill = [&](int frames) {
        int pipe[2];
        if (::pipe(pipe) != 0) {
            return false;
        }
        std::fflush(nullptr);
        const pid_t child = ::fork();
        if (child < 0) {
            return false;
        }
        if (child == 0) {
            ::close(pipe[0]);
            main.reset();
            Profile::Instance().Reset();
            StartApplication();
            if (!main->IsInGame()) {
                ::_exit(2);
            }
            for (int frame = 0; frame < frames; ++frame) {
                Frame();
            }
            const char byte = 1;
            if (::write(pipe[1], &byte, 1) != 1) {
                ::_exit(3);
            }
            for (;;) {
                ::pause();
            }
        }
        ::close(pipe[1]);
        char byte = 0;
        const bool reached = ::read(pipe[0], &byte, 1) == 1;
        ::close(pipe[0]);
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        return reached && WIFSIGNALED(status);
    };
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const int frames = trialFrame(random);
        ASSERT_TRUE(resumeAndKill(frames)) << frames << " frames";
        EXPECT_TRUE(Exists(GameArchiveFile::ResumeMarkerName));
        // The next start resumes the same record and, past its trial, it counts as running.
        ASSERT_TRUE(Restart());
        for (int frame = 0; frame < 12; ++frame) {
            Frame();
        }
        EXPECT_FALSE(Exists(GameArchiveFile::ResumeMarkerName));
        EXPECT_FALSE(Exists(Unreadable()));
        main.reset();
    }
    // Two kills in a row during the trial: the record is kept aside and the menu starts.
    ASSERT_TRUE(resumeAndKill(trialFrame(random)));
    ASSERT_TRUE(resumeAndKill(trialFrame(random)));
    EXPECT_FALSE(Restart());
    EXPECT_TRUE(Exists(Unreadable()));
    EXPECT_FALSE(Exists(Profile::ArchiveFileName));
    EXPECT_FALSE(Exists(GameArchiveFile::ResumeMarkerName));
}

// The application resumes a saved game and then plays and saves it over and over, as pauses and quits do, until
// it is killed at a random moment; after every kill the next start finds a game to resume.
TEST_F(SavedGameStartupTest, AKillAtAnyMomentAfterTheResumeLeavesAGameToResume) {
    constexpr int Kills = 10;
    std::mt19937 random(20261227u);
    std::uniform_int_distribution<int> delayMicroseconds(0, 150000);

    SaveLondonAsTheGameDoes(5.0f);
    int interrupted = 0;
    for (int kill = 0; kill < Kills; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        ASSERT_TRUE(Restart()) << "no game to resume";
        // The parent's own resume is over before the child starts.
        for (int frame = 0; frame < 12; ++frame) {
            Frame();
        }
        ASSERT_FALSE(Exists(GameArchiveFile::ResumeMarkerName));
        main.reset();

        int pipe[2];
        ASSERT_EQ(::pipe(pipe), 0);
        std::fflush(nullptr);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipe[0]);
            if (!Restart()) {
                ::_exit(2);
            }
            PlayAndSaveForever(pipe[1]);
        }
        ::close(pipe[1]);
        char byte = 0;
        const bool resumed = ::read(pipe[0], &byte, 1) == 1;
        ::close(pipe[0]);
        if (resumed) {
            ::usleep(static_cast<useconds_t>(delayMicroseconds(random)));
        }
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(resumed) << "the child did not resume the game (exit " << WEXITSTATUS(status) << ")";
        ASSERT_TRUE(WIFSIGNALED(status));
        const std::string temp = std::string(GameArchiveFile::FileName) + ".tmp-" + std::to_string(child);
        interrupted += Exists(temp) ? 1 : 0;
        EXPECT_FALSE(Exists(std::string(Profile::ArchiveFileName) + Profile::UnreadableSuffix));
    }
    ASSERT_TRUE(Restart()) << "no game to resume after the last kill";
    RecordProperty("InterruptedWrites", interrupted);
}
