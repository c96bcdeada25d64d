// The saved game across runs of the application: written when the application pauses or quits during a game,
// resumed at the next start and then cleared; one that cannot be resumed is kept aside and the menu starts.

#include "../save/ProfileTestSupport.h"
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
#include "simulation/City.h"
#include "simulation/Game.h"
#include "simulation/GameController.h"
#include "simulation/Randomator.h"
#include "simulation/TimeInterval.h"
#include "simulation/TimeScale.h"

#include <gtest/gtest.h>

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

    void StartApplication() {
        main = std::make_unique<Main>();
        main->Start();
    }

    int circleResolution = Constants::CIRCLE_RESOLUTION;
    std::unique_ptr<Main> main;
};

} // namespace

TEST_F(SavedGameStartupTest, StartsStraightIntoTheSavedGameAndClearsIt) {
    WriteSaved(SavedLondon(30.0f, GameArchiveMotive::AppDeactivated));
    LogCapture log;
    StartApplication();
    ASSERT_TRUE(main->IsInGame());
    ASSERT_NE(main->CurrentGame(), nullptr);
    const Clock& clock = main->CurrentGame()->GetCity().Clock();
    EXPECT_GE(clock.Time(), 30.0f);
    EXPECT_EQ(clock.Day(), 1);
    EXPECT_EQ(main->CurrentGame()->GetCity().Definition().Id(), "london");
    EXPECT_TRUE(log->Contains("Profile: Loaded game archive."));
    EXPECT_FALSE(Exists(Profile::ArchiveFileName));
    EXPECT_EQ(Profile::Instance().LocalSavedGame(), nullptr);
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

TEST_F(SavedGameStartupTest, PausingSavesTheGameAndResumingClearsOnlyThatSave) {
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
    main->OnApplicationPause(false);
    EXPECT_FALSE(Exists(Profile::ArchiveFileName));
    EXPECT_EQ(Profile::Instance().LocalSavedGame(), nullptr);

    // A saved game written for another reason outlives the application's return.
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
