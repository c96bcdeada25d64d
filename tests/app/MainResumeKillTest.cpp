// The application resumes a saved game and then plays and saves it over and over, as pauses and quits do, until
// it is killed at a random moment; after every kill the next start finds a game to resume.
#include "../save/ProfileTestSupport.h"
#include "TestSupport.h"
#include "app/Constants.h"
#include "app/Main.h"
#include "base/BinaryWriter.h"
#include "cityview/ThemeDatabase.h"
#include "content/CityDefinition.h"
#include "geometry/GeoFactory.h"
#include "ingame/MessageSystem.h"
#include "music/AudioSystem.h"
#include "save/GameArchiveFile.h"
#include "simulation/City.h"
#include "simulation/Game.h"
#include "simulation/Randomator.h"

#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class MainResumeKillTest : public ProfileFolderTest {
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

    void Frame() {
        Engine::Get().Time().BeginFrame(1.0f / 60.0f);
        main->FixedUpdate();
        main->Update();
        main->LateUpdate();
        main->EndOfFrame();
    }

    // A start of the application with a fresh profile; true when it resumed a game.
    bool Start() {
        main.reset();
        Profile::Instance().Reset();
        main = std::make_unique<Main>();
        main->Start();
        return main->IsInGame();
    }

    // The child's work: frames, then the save a quit writes, over and over, until it is killed.
    [[noreturn]] void PlayAndSaveForever(int ready) {
        for (int frame = 0; frame < 12; ++frame) {
            Frame(); // past the resume's trial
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

    int circleResolution = Constants::CIRCLE_RESOLUTION;
    std::unique_ptr<Main> main;
};

} // namespace

TEST_F(MainResumeKillTest, AKillAtAnyMomentAfterTheResumeLeavesAGameToResume) {
    constexpr int Kills = 10;
    std::mt19937 random(20261227u);
    std::uniform_int_distribution<int> delayMicroseconds(0, 150000);

    // The first game, saved as a quit saves it.
    {
        ThemeDatabase::Instance().Load();
        std::unique_ptr<CityDefinition> london = CityDefinition::Load("london", false);
        ASSERT_TRUE(london);
        Randomator seeded(5);
        AudioSystem hub;
        Game game(GameMode::CLASSIC, std::make_unique<City>(*london, &seeded, 0, false), &seeded, false, hub);
        ASSERT_TRUE(Profile::Instance().SetLocalSavedGame(game.CreateArchive(GameArchiveMotive::AppDeactivated)));
    }
    int interrupted = 0;
    for (int kill = 0; kill < Kills; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        ASSERT_TRUE(Start()) << "no game to resume";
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
            if (!Start()) {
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
    ASSERT_TRUE(Start()) << "no game to resume after the last kill";
    RecordProperty("InterruptedWrites", interrupted);
}
