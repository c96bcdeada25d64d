// Leaving the game through the publisher's plug-in ends the running application as the desktop's close of the
// window does: the host's loop stops before another frame runs its steps, and the quit saves the game in
// progress, which the next start resumes.

#include "../save/ProfileTestSupport.h"
#include "LeakCheckPause.h"
#include "TestSupport.h"
#include "app/Main.h"
#include "china/InteractiveManager.h"
#include "content/CityDefinition.h"
#include "engine/Engine.h"
#include "engine/Host.h"
#include "ingame/MessageSystem.h"
#include "save/GameArchiveFile.h"
#include "save/Profile.h"
#include "simulation/City.h"
#include "simulation/Game.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

// The application as the host runs it, leaving through the plug-in once its game has run `leaveAfter` frames.
class LeavingApp : public IHostApplication {
public:
    explicit LeavingApp(Main& application) : main(application) {}
    void Start() override { main.Start(); }
    void FixedUpdate() override { main.FixedUpdate(); }
    void Update() override {
        main.Update();
        ++frames;
        if (frames == leaveAfter) {
            InteractiveManager::Instance().ExitGame();
        }
    }
    void LateUpdate() override { main.LateUpdate(); }
    void EndOfFrame() override { main.EndOfFrame(); }
    void OnApplicationPause(bool paused) override { main.OnApplicationPause(paused); }
    void OnApplicationFocus(bool focused) override { main.OnApplicationFocus(focused); }
    void OnApplicationQuit() override {
        ++quits;
        main.OnApplicationQuit();
    }
    void OnMemoryWarning(const std::string& message) override { main.OnMemoryWarning(message); }

    Main& main;
    int frames = 0;
    int leaveAfter = 30;
    int quits = 0;
};

class LeaveTheGameTest : public ProfileFolderTest {
protected:
    void TearDown() override {
        main.reset();
        MessageSystem::Instance().Reset();
        Engine::Get().Time() = EngineTime();
        Engine::Get().SetScreen(std::make_shared<NullScreen>());
        if (savedGraphics) {
            Engine::Get().SetGraphics(savedGraphics);
        }
        ProfileFolderTest::TearDown();
    }

    [[maybe_unused]] LeakCheckPause pause; // the window's driver allocations are not the test's
    GlobalStateGuard globals;
    std::shared_ptr<IGraphicsDevice> savedGraphics = Engine::Get().GraphicsPtr();
    std::unique_ptr<Main> main;
};

} // namespace

TEST_F(LeaveTheGameTest, TheDesktopPluginsLeaveEndsTheRunAndTheQuitSavesTheGame) {
    HostOptions options;
    options.headless = true;
    options.width = 640;
    options.height = 480;
    options.vsync = false;
    options.maxFrames = 600; // only if the quit never came
    Host host(options);
    if (!host.Open()) {
        GTEST_SKIP() << "SDL could not start: " << SDL_GetError();
    }
    LogCapture log;
    main = std::make_unique<Main>();
    main->SetStartGameCityId("london");
    LeavingApp app(*main);
    EXPECT_EQ(host.Run(app), 0);

    EXPECT_EQ(app.frames, app.leaveAfter) << "no frame ran after the leave";
    EXPECT_EQ(app.quits, 1);
    EXPECT_FALSE(Engine::Get().IsQuitRequested()) << "the host took the request";
    EXPECT_TRUE(log->Contains("InteractiveManager: Leaving the game."));
    EXPECT_TRUE(log->Contains("Main.OnApplicationQuit()."));
    EXPECT_TRUE(Exists(Profile::ArchiveFileName)) << "the game in progress was saved";

    // The next start resumes it.
    main.reset();
    Profile::Instance().Reset();
    Engine::Get().SetScreen(std::make_shared<NullScreen>(1280, 720, 0.0f));
    main = std::make_unique<Main>();
    main->Start();
    ASSERT_TRUE(main->IsInGame());
    EXPECT_EQ(main->CurrentGame()->GetCity().Definition().Id(), "london");
}
