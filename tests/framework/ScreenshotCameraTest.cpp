// The developer captures on an offscreen OpenGL ES 3 context: the screenshot camera's file names and opaque
// pictures, the recorder's folders, capture cycle and fixed frame rate.

#include "framework/ScreenshotCamera.h"
#include "GlFrameworkSupport.h"
#include "LeakCheckPause.h"
#include "LocaleTestSupport.h"
#include "TestSupport.h"
#include "engine/Host.h"
#include "framework/FrameCapture.h"
#include "platform/SharedPictures.h"

#include <SDL.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A data folder of the test's own, removed afterwards.
class ScratchDataFolder {
public:
    // The process id keeps parallel test processes apart, and the counter keeps apart the folders
    // made within one process. The tests build this before the camera, whose folder already equals
    // Pictures() right after its construction.
    ScratchDataFolder() {
        static int serial = 0;
        path = fs::temp_directory_path() /
               ("quelmir-captures-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
        fs::create_directories(path);
        Engine::Get().GetStorage().SetFolder(path.string());
    }
    ~ScratchDataFolder() {
        // With an error code remove_all reports a failure instead of throwing, and an exception
        // leaving a destructor would end the program.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    fs::path Pictures() const { return path / std::string(SharedPictures::FolderName); }

    fs::path path;
};

// Gives FrameStepper an application to drive, so that a step can advance the engine's time without
// a game behind it.
struct NoHostApp final : IHostApplication {
    int updates = 0;
    void Start() override {}
    void FixedUpdate() override {}
    void Update() override { ++updates; }
    void LateUpdate() override {}
    void OnApplicationPause(bool) override {}
    void OnApplicationFocus(bool) override {}
    void OnApplicationQuit() override {}
    void OnMemoryWarning(const std::string&) override {}
};

} // namespace

TEST(ScreenshotCamera, SpaceSavesTheFrameOpaqueNamedByFrameAndLocale) {
    [[maybe_unused]] LeakCheckPause pause;
    GlobalStateGuard guard;
    ScratchDataFolder data;
    LocaleDatabase::Instance().SetCurrentLocale(LocaleFromText(LocaleFile("en")));
    // A half-transparent background: the saved picture is opaque all the same.
    GlFramework framework(64, 48, Color(0.2f, 0.4f, 0.6f, 0.0f));
    if (!framework.Ok()) {
        GTEST_SKIP() << "no OpenGL ES 3 context: " << SDL_GetError();
    }
    LogCapture log;
    ScreenshotCamera camera(*framework.corvane);
    EXPECT_EQ(camera.folder, data.Pictures().string());

    // The next Draw is then frame 7, which the file name shows in four digits, followed by the
    // locale: 0007_en.png.
    Engine::Get().Time().SetFrameCount(6);
    Engine::Get().Input().KeyDown(KeyCode::Space);
    PngImage drawn;
    ASSERT_TRUE(framework.Draw(drawn)); // frame 7
    // A new input frame and the release of Space leave the second Draw without a key press. A
    // capture made there would be a second file in the folder, which the count below would reveal.
    Engine::Get().Input().BeginFrame();
    Engine::Get().Input().KeyUp(KeyCode::Space);
    ASSERT_TRUE(framework.Draw(drawn)); // no key: nothing more
    EXPECT_EQ(camera.PendingCount(), 0);

    const fs::path file = data.Pictures() / "0007_en.png";
    ASSERT_TRUE(fs::exists(file)) << ::testing::PrintToString(log->Texts());
    EXPECT_EQ(std::distance(fs::directory_iterator(data.Pictures()), fs::directory_iterator()), 1);
    PngImage saved;
    ASSERT_TRUE(saved.Read(file.string()));
    ASSERT_EQ(saved.width, 64);
    ASSERT_EQ(saved.height, 48);
    for (std::size_t i = 0; i + 3 < saved.rgba.size(); i += 4) {
        ASSERT_EQ(saved.rgba[i + 3], 255);
        // Blue is 0.6 * 255 = 153, with 2 to spare for rounding. It must come through at full
        // strength although the background's alpha is 0.
        ASSERT_NEAR(saved.rgba[i + 2], 153, 2);
    }
    // The offscreen surface may hold no alpha of its own: what a screen with transparent pixels gives.
    PngImage seeThrough;
    seeThrough.width = 2;
    seeThrough.height = 1;
    seeThrough.rgba = {10, 20, 30, 0, 40, 50, 60, 128};
    MakeOpaque(seeThrough);
    // Just the alpha bytes change: the half-transparent 40, 50, 60 is not scaled by its 128.
    EXPECT_EQ(seeThrough.rgba, (std::vector<std::uint8_t>{10, 20, 30, 255, 40, 50, 60, 255}));
}

TEST(ScreenshotCamera, CapturesAskedInOneFrameAreEachSaved) {
    [[maybe_unused]] LeakCheckPause pause;
    GlobalStateGuard guard;
    ScratchDataFolder data;
    GlFramework framework(16, 16, Color(1.0f, 0.0f, 0.0f, 1.0f));
    if (!framework.Ok()) {
        GTEST_SKIP() << "no OpenGL ES 3 context: " << SDL_GetError();
    }
    ScreenshotCamera camera(*framework.corvane);
    // Both requests wait for the same Draw, so the second must not replace the first. The test
    // does not create the Pictures folder itself.
    camera.CaptureScreenshot(camera.folder + "/a.png");
    camera.CaptureScreenshot(camera.folder + "/b.png");
    PngImage drawn;
    ASSERT_TRUE(framework.Draw(drawn));
    EXPECT_TRUE(fs::exists(data.Pictures() / "a.png"));
    EXPECT_TRUE(fs::exists(data.Pictures() / "b.png"));
}

TEST(MovieRecorder, RecordsEveryFifthFrameIntoTheFirstFreeFolderAtItsFrameRate) {
    [[maybe_unused]] LeakCheckPause pause;
    GlobalStateGuard guard;
    ScratchDataFolder data;
    // Two names are taken, even though the folders are empty, so the recording has to go to
    // Movie2.
    fs::create_directories(data.Pictures() / "Movie");
    fs::create_directories(data.Pictures() / "Movie1");
    GlFramework framework(16, 16, Color(0.0f, 0.0f, 1.0f, 1.0f));
    if (!framework.Ok()) {
        GTEST_SKIP() << "no OpenGL ES 3 context: " << SDL_GetError();
    }
    {
        // The inner block ends the recorder's life before the last check: its constructor sets the
        // capture rate to 60, and its destructor must bring it back to 0.
        MovieRecorder recorder(*framework.corvane);
        // The host steps the game by a sixtieth of a second whatever the real frame took.
        EXPECT_EQ(Engine::Get().Time().CaptureFrameRate(), 60);
        NoHostApp app;
        FrameStepper stepper;
        // A quarter of a second goes in, yet the game's step must still be 1/60.
        stepper.Step(app, 0.25f);
        EXPECT_FLOAT_EQ(Engine::Get().Time().DeltaTime(), 1.0f / 60.0f);

        Engine::Get().Time().SetFrameCount(0);
        Engine::Get().Input().KeyDown(KeyCode::R);
        PngImage drawn;
        for (int frame = 1; frame <= 11; ++frame) {
            ASSERT_TRUE(framework.Draw(drawn));
            // R stays held through the loop, and the new input frame makes it a fresh press in the
            // first Draw alone. Otherwise each frame would toggle the recording.
            Engine::Get().Input().BeginFrame();
        }
        EXPECT_TRUE(recorder.IsRecording());
        EXPECT_EQ(recorder.RealFolder(), "Pictures/Movie2");
        for (const char* name : {"0001.png", "0006.png", "0011.png"}) {
            EXPECT_TRUE(fs::exists(data.Pictures() / "Movie2" / name)) << name;
        }
        EXPECT_EQ(std::distance(fs::directory_iterator(data.Pictures() / "Movie2"), fs::directory_iterator()), 3);

        // R again stops; the cycle's place is kept for the next recording.
        Engine::Get().Input().KeyUp(KeyCode::R);
        // Recording toggles on a press, so the key had to be released before it could count again.
        Engine::Get().Input().KeyDown(KeyCode::R);
        ASSERT_TRUE(framework.Draw(drawn));
        EXPECT_FALSE(recorder.IsRecording());
        // Eleven recorded frames are two cycles of five and one more, which leaves 1. The twelfth
        // Draw, which stops the recording, does not add to it.
        EXPECT_EQ(recorder.FrameCount(), 1);
    }
    EXPECT_EQ(Engine::Get().Time().CaptureFrameRate(), 0);
}
