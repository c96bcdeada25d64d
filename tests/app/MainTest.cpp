#include "app/Main.h"

#include "MainTestSupport.h"
#include "TestSupport.h"
#include "app/ResolutionChange.h"
#include "base/Constants.h"
#include "base/JSONTree.h"
#include "base/Utf8.h"
#include "cityview/AppServices.h"
#include "content/AchievementDatabase.h"
#include "content/CityDatabase.h"
#include "content/CityDefinition.h"
#include "content/Theme.h"
#include "content/UIConstants.h"
#include "engine/Engine.h"
#include "engine/Host.h"
#include "framework/Corvane.h"
#include "framework/FAtlas.h"
#include "framework/FAtlasElement.h"
#include "framework/FFacetRenderLayer.h"
#include "framework/FGeoSprite.h"
#include "framework/FInstancedGeoSprite.h"
#include "framework/FStage.h"
#include "framework/PostFx.h"
#include "framework/Scene.h"
#include "framework/text/FFont.h"
#include "framework/text/FFontLibrary.h"
#include "framework/text/FLabel.h"
#include "framework/text/FontDatabase.h"
#include "ingame/NotificationSystem.h"
#include "menus/MenuController.h"
#include "music/AudioSystem.h"
#include "save/Profile.h"
#include "text/Locale.h"
#include "text/LocaleDatabase.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Records every call the application makes on its controller, with the controller's name.
class RecordingController : public IController {
public:
    RecordingController(std::string controllerName, std::vector<std::string>& sink)
        : name(std::move(controllerName)), calls(sink) {
        calls.push_back(name + ".construct");
    }
    void Release() override { calls.push_back(name + ".Release"); }
    void Update(float) override { calls.push_back(name + ".Update"); }
    void LateUpdate(float) override { calls.push_back(name + ".LateUpdate"); }
    void FixedUpdate(float) override { calls.push_back(name + ".FixedUpdate"); }
    void HandleThemeChanged() override { calls.push_back(name + ".HandleThemeChanged"); }
    void HandleProfileChanged() override { calls.push_back(name + ".HandleProfileChanged"); }
    void HandleGameArchivesChanged() override { calls.push_back(name + ".HandleGameArchivesChanged"); }
    void HandleOrientationChanged() override { calls.push_back(name + ".HandleOrientationChanged"); }
    void HandleResolutionChanged(int w, int h) override {
        calls.push_back(name + ".HandleResolutionChanged " + std::to_string(w) + "x" + std::to_string(h));
    }
    void HandleApplicationResumed() override { calls.push_back(name + ".HandleApplicationResumed"); }
    void HandleApplicationPaused() override { calls.push_back(name + ".HandleApplicationPaused"); }
    void HandleApplicationLostFocus() override { calls.push_back(name + ".HandleApplicationLostFocus"); }

private:
    std::string name;
    std::vector<std::string>& calls;
};

class MainTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Get().SetScreen(screen);
        Engine::Get().Time() = EngineTime();
        Profile::Instance().Reset();
        log = std::make_unique<LogCapture>();
        main = std::make_unique<Main>();
        main->Start();
    }
    void TearDown() override {
        main.reset();
        log.reset();
        Engine::Get().SetScreen(std::make_shared<NullScreen>());
    }

    void Frame(float dt = 1.0f / 60.0f) { RunMainFrame(*main, dt); }

    void UseRecorder(const std::string& name) {
        main->SetController([this, name] { return std::make_unique<RecordingController>(name, calls); });
    }

    // First member: destroyed last, after the application and its log, so that what Main::Start set globally
    // (circle resolution, framework scales, locales, profile, frame rate) is put back even when a test fails.
    GlobalStateGuard globals;
    std::shared_ptr<NullScreen> screen = std::make_shared<NullScreen>(1280, 720, 0.0f);
    std::unique_ptr<LogCapture> log;
    std::unique_ptr<Main> main;
    std::vector<std::string> calls;
};

} // namespace

TEST_F(MainTest, StartUpLogsInOrderAndEndsInTheMenu) {
    const char* expected[] = {
        "Main: Approximating physical device size for 1280x720 resolution at 0 DPI.",
        "Version: 0 (dev)",
        "Main: Starting platform.",
        "Main: Starting Corvane.",
        "Main: resourceSuffix = sd",
        "AchievementDatabase: Loading achievements Achievements/DLC01/achievements.",
        "DailyChallenge: Loading challenge from Main.Start().",
        "MenuController: Starting menu.",
    };
    int last = -1;
    for (const char* line : expected) {
        int at = (*log)->IndexOf(line);
        EXPECT_GT(at, last) << line;
        last = at;
    }
    // The locales are read on the way (a complete one is not skipped).
    EXPECT_LT((*log)->IndexOf("LocaleDatabase: Skipping incomplete locale 'zh_TW'."), 0);
    EXPECT_NE(dynamic_cast<MenuController*>(main->Controller()), nullptr);
    EXPECT_EQ(Engine::Get().Time().TargetFrameRate(), 60);
    EXPECT_EQ(main->GetDeviceTraits(), DeviceTraits::Phone);
    EXPECT_FALSE(main->IsInGame());
    bool sawStartup = false;
    for (const auto& t : (*log)->Texts()) {
        sawStartup = sawStartup || t.rfind("Main: Startup complete in ", 0) == 0;
    }
    EXPECT_TRUE(sawStartup);
}

TEST_F(MainTest, ForwardsEveryOperationToTheController) {
    UseRecorder("A");
    calls.clear();
    Frame();
    main->HandleThemeChanged();
    main->HandleProfileChanged();
    main->HandleSavedGamesChanged();
    main->OnApplicationPause(true);
    main->OnApplicationPause(false);
    main->OnApplicationFocus(false);
    main->OnApplicationFocus(true);
    const std::vector<std::string> expected = {
        "A.FixedUpdate",
        "A.Update",
        "A.LateUpdate",
        "A.HandleThemeChanged",
        "A.HandleProfileChanged",
        "A.HandleGameArchivesChanged",
        "A.HandleApplicationPaused",
        "A.HandleApplicationResumed",
        "A.HandleApplicationLostFocus",
    };
    EXPECT_EQ(calls, expected);
}

TEST_F(MainTest, SwitchAskedDuringAFrameHappensAtItsEnd) {
    UseRecorder("A");
    calls.clear();
    // The controller asks for the switch from inside its own update.
    Engine::Get().Time().BeginFrame(1.0f / 60.0f);
    main->FixedUpdate();
    main->Update();
    UseRecorder("B");
    EXPECT_TRUE(main->HasPendingControllerSwitch());
    main->LateUpdate();
    main->EndOfFrame();
    Frame();
    const std::vector<std::string> expected = {"A.FixedUpdate", "A.Update",      "A.LateUpdate", "A.Release",
                                               "B.construct",   "B.FixedUpdate", "B.Update",     "B.LateUpdate"};
    EXPECT_EQ(calls, expected);
}

TEST_F(MainTest, StartMenuWhileInTheMenuBuildsAFreshOne) {
    main->StartMenu(nullptr);
    EXPECT_NE(main->Controller(), nullptr);
    // The new controller may reuse the old one's address, so the fresh start shows in the log instead.
    int starts = 0;
    for (const auto& t : (*log)->Texts()) {
        starts += t == "MenuController: Starting menu." ? 1 : 0;
    }
    EXPECT_EQ(starts, 2);
}

TEST_F(MainTest, ServesTheGameBelowItWhileStarted) {
    // The game and its view reach the application only through the seam it installs at Start.
    ASSERT_EQ(AppServices::Installed(), main.get());
    EXPECT_EQ(AppServices::Installed()->AspectRatio(), main->AspectRatio());
    AppServices::Installed()->StartMenu(nullptr);
    EXPECT_TRUE((*log)->Contains("MenuController: Starting menu."));
    main.reset();
    EXPECT_EQ(AppServices::Installed(), nullptr);
}

TEST_F(MainTest, FxSupportTestingIsConfirmedOnTheNextFrame) {
    Profile::Instance().SetFxSupport(FxSupport::Testing);
    Frame();
    EXPECT_EQ(Profile::Instance().GetFxSupport(), FxSupport::Supported);
    EXPECT_TRUE((*log)->Contains("Main: Assuming BlurEffect is supported, frame 1"));
}

// The screen effects take the theme of what is shown: at once when they meet their first, with the theme tween
// when the player turns night mode on.
TEST_F(MainTest, ThemeChangesReachTheScreenEffects) {
    const CityDefinition* menuCity = CityDatabase::Instance()["menu"];
    ASSERT_TRUE(menuCity && menuCity->GetTheme());
    const bool dayIsDark = menuCity->GetTheme()->IsDark();
    PostFx& fx = *main->GetPostFx();
    ASSERT_NE(fx.TintSprite(), nullptr);
    EXPECT_EQ(fx.TintSprite()->alpha(), dayIsDark ? 0 : 255);
    EXPECT_EQ(fx.Blur()->LevelsThemeParameter(), dayIsDark ? 1.0f : 0.0f);

    Profile::Instance().SetIsNightModeOn(true);
    const bool nightIsDark = menuCity->GetTheme()->IsDark();
    ASSERT_NE(nightIsDark, dayIsDark);
    EXPECT_EQ(fx.TintAlpha(), nightIsDark ? 0 : 255);
    EXPECT_EQ(fx.Blur()->LevelsThemeParameter(), dayIsDark ? 1.0f : 0.0f); // tweened, not set at once
    for (int i = 0; i < 20; ++i) {
        Frame();
    }
    EXPECT_EQ(fx.TintSprite()->alpha(), nightIsDark ? 0 : 255);
    EXPECT_EQ(fx.Blur()->LevelsThemeParameter(), nightIsDark ? 1.0f : 0.0f);
}

// The command line's effect switches reach the effects made at start-up.
TEST_F(MainTest, EffectSwitchesLeaveOutWhatTheyName) {
    main.reset();
    main = std::make_unique<Main>();
    main->SetEffectSwitches(true, true, true);
    main->Start();
    PostFx& fx = *main->GetPostFx();
    EXPECT_EQ(fx.VignetteSprite(), nullptr);
    EXPECT_EQ(fx.TintSprite(), nullptr);
    EXPECT_EQ(fx.Blur()->GetTechnique(), BlurEffect::Technique::Levels);
    EXPECT_TRUE((*log)->Contains("BlurEffect: Blur switched off on the command line; drawing the levels only."));
    // Without a tint, theme changes do not reach the blur either.
    Profile::Instance().SetIsNightModeOn(!Profile::Instance().IsNightModeOn());
    for (int i = 0; i < 20; ++i) {
        Frame();
    }
    EXPECT_EQ(fx.Blur()->LevelsThemeParameter(), 0.0f);

    main.reset();
    main = std::make_unique<Main>();
    main->Start();
    EXPECT_NE(main->GetPostFx()->VignetteSprite(), nullptr);
    EXPECT_NE(main->GetPostFx()->TintSprite(), nullptr);
}

TEST_F(MainTest, MemoryReportComesAfterSixtySecondsOfFrames) {
    auto countRam = [this] {
        int n = 0;
        for (const auto& t : (*log)->Texts()) {
            n += t.rfind("RAM: ", 0) == 0 ? 1 : 0;
        }
        return n;
    };
    EXPECT_EQ(countRam(), 0);
    for (int i = 0; i < 59; ++i) {
        Frame(1.0f);
    }
    EXPECT_EQ(countRam(), 0);
    Frame(1.0f);
    EXPECT_EQ(countRam(), 1);
}

TEST_F(MainTest, MemoryWarningAndExit) {
    EXPECT_FALSE(main->HasReceievedMemoryWarning());
    main->OnMemoryWarning("ignored");
    EXPECT_TRUE(main->HasReceievedMemoryWarning());
    EXPECT_TRUE((*log)->Contains("Main.OnMemoryWarning()."));
    main->Exit();
    EXPECT_TRUE((*log)->Contains("Main.Exit??"));
}

TEST_F(MainTest, ResolutionChangeRunsOverItsFramesAndReachesTheController) {
    UseRecorder("A");
    calls.clear();
    main->SetResolution(1920, 1080, true, 3);
    EXPECT_TRUE(main->GetPostFx()->Blackout());
    const ResolutionChange* change = main->PendingResolutionChange();
    ASSERT_NE(change, nullptr);
    int f = Engine::Get().Time().FrameCount();
    EXPECT_EQ(change->FullscreenFrame(), f + 1);
    EXPECT_EQ(change->SwitchFrame(), f + 2);
    EXPECT_EQ(change->ValidateFrame(), f + 3);
    Frame(); // forced full screen
    EXPECT_TRUE(screen->fullscreen);
    EXPECT_EQ(screen->resolutionRequests, 0);
    Frame(); // resolution set
    EXPECT_EQ(screen->resolutionRequests, 1);
    EXPECT_NE(main->PendingResolutionChange(), nullptr);
    Frame(); // validated and applied
    EXPECT_EQ(main->PendingResolutionChange(), nullptr);
    EXPECT_FALSE(main->GetPostFx()->Blackout());
    EXPECT_EQ(Profile::Instance().ScreenWidth, 1920);
    EXPECT_FALSE(Profile::Instance().IsScreenWindowed());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "A.HandleResolutionChanged 1920x1080"), calls.end());
    EXPECT_TRUE((*log)->Contains("ResolutionChange: Did resolution change? 1280x720 to 1920x1080."));
}

// Labels made at "sd" hold that level's fonts; a change to a screen that takes "hd" reloads the fonts, and every
// live label, on a stage or not, takes the "hd" font of the same name, keeps its text and draws from the new sheet.
TEST_F(MainTest, ResolutionChangeHandsEveryLabelTheNewLevelsFont) {
    UseRecorder("A");
    Frame();
    ASSERT_EQ(Corvane::resourceSuffix, "sd");
    const std::shared_ptr<const Locale> locale = LocaleDatabase::Instance().CurrentLocale();
    ASSERT_TRUE(locale);
    FFont* sd = FontDatabase::Helvetica24Bold->GetFFont(*locale);
    ASSERT_NE(sd, nullptr);
    if (!sd->element()) {
        GTEST_SKIP() << "the fonts are not baked";
    }
    const std::string name = sd->name();
    EXPECT_NE(sd->element()->atlas->name().find("/sd/"), std::string::npos);
    Scene& scene = *main->GetScene();
    FLabel shown(sd, "周一 2026", TextDirection::LEFT_TO_RIGHT, scene.MenuGeoPartitionId(), 1);
    FLabel waiting(FontDatabase::Helvetica15->GetFFont(*locale), "柏林", TextDirection::LEFT_TO_RIGHT,
                   scene.MenuGeoPartitionId(), 1);
    scene.OverlayStage().AddChild(&shown);
    Frame();
    const float sdWidth = shown.textRect().width;

    main->SetResolution(2400, 1080, false, 0);
    Frame();
    Frame();
    ASSERT_EQ(main->PendingResolutionChange(), nullptr);
    ASSERT_EQ(Corvane::resourceSuffix, "hd");
    for (FLabel* label : {&shown, &waiting}) {
        ASSERT_NE(label->font(), nullptr);
        ASSERT_NE(label->font()->element(), nullptr);
        EXPECT_NE(label->font()->element()->atlas->name().find("/hd/"), std::string::npos) << label->font()->name();
        EXPECT_EQ(label->facetCount(), static_cast<int>(Utf8::ToCodePoints(label->GetText()).size()) -
                                           (label == &shown ? 1 : 0)); // the space draws nothing
    }
    EXPECT_EQ(shown.font()->name(), name);
    EXPECT_EQ(shown.font(), FontDatabase::Helvetica24Bold->GetFFont(*locale));
    EXPECT_EQ(shown.GetText(), "周一 2026");
    EXPECT_EQ(waiting.GetText(), "柏林");
    EXPECT_EQ(FFontLibrary::Instance().RetiredCount(), 0);
    // The same points from the new sheet (letter spacing differs by level), drawn in the new sheet's layer.
    EXPECT_NEAR(shown.textRect().width, sdWidth, sdWidth * 0.1f);
    Frame();
    ASSERT_NE(shown.renderLayer(), nullptr);
    EXPECT_EQ(shown.renderLayer()->Context().atlas, shown.font()->element()->atlas);
    scene.OverlayStage().RemoveChild(&shown);
}

TEST_F(MainTest, ResolutionChangeToTheCurrentScreenCompletesAtOnce) {
    UseRecorder("A");
    calls.clear();
    int saves = Profile::Instance().SaveLocalCount();
    main->SetResolution(1280, 720, false, 0);
    EXPECT_TRUE(main->PendingResolutionChange()->HasChanged());
    EXPECT_TRUE((*log)->Contains("ResolutionChange: Ignoring resolution change to (1280x720 windowed)."));
    Frame();
    EXPECT_EQ(Profile::Instance().SaveLocalCount(), saves + 1); // still written on the next frame
    EXPECT_EQ(std::find(calls.begin(), calls.end(), "A.HandleResolutionChanged 1280x720"), calls.end());
}

TEST_F(MainTest, WindowedChangeTakesTwoFrames) {
    main->SetResolution(1024, 768, false, 0);
    int f = Engine::Get().Time().FrameCount();
    EXPECT_EQ(main->PendingResolutionChange()->FullscreenFrame(), -1);
    EXPECT_EQ(main->PendingResolutionChange()->SwitchFrame(), f + 1);
    Frame();
    Frame();
    EXPECT_EQ(main->PendingResolutionChange(), nullptr);
    EXPECT_EQ(screen->width, 1024);
}

TEST_F(MainTest, AspectValuesFollowTheScreen) {
    EXPECT_FLOAT_EQ(main->AspectRatio(), 1024.0f / 576.0f);
    EXPECT_FLOAT_EQ(main->AspectScale(), 720.0f / 768.0f / 1.25f);
    EXPECT_EQ(Constants::CIRCLE_RESOLUTION, 40);
}

TEST(MainStatic, ClassifiesDevicesByDiagonal) {
    struct Case {
        int w, h;
        float dpi;
        DeviceTraits expected;
    };
    const Case cases[] = {
        {2048, 1536, 264.0f, DeviceTraits::Tablet}, // about 9.7 inches
        {1920, 1080, 440.0f, DeviceTraits::Phone},  // about 5.0 inches
        {1920, 1080, 0.0f, DeviceTraits::Phone},    // no DPI reported
        {1280, 800, 200.0f, DeviceTraits::Tablet},  // about 7.5 inches
        {1200, 700, 240.0f, DeviceTraits::Phone},   // about 5.8 inches
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Main::ClassifyDevice(c.w, c.h, c.dpi), c.expected) << c.w << "x" << c.h << "@" << c.dpi;
    }
    LogCapture log;
    Main::ClassifyDevice(2048, 1536, 264.0f);
    EXPECT_TRUE(log->Contains("Main: Approximate physical size is 9.69697\", adopting DeviceTraits.Tablet."));
    log->Clear();
    Main::ClassifyDevice(100, 100, -1.0f);
    EXPECT_EQ(log->Texts().size(), 1u);
}

TEST(MainStatic, TimestampsAreSixtyFourBit) {
    EXPECT_EQ(Main::ConvertDateTimeToSecondsSinceUnixEpoch(621355968000000000LL), 0);
    // 2100-01-01 00:00:00 UTC lies beyond the 32-bit range.
    EXPECT_EQ(Main::ConvertDateTimeToSecondsSinceUnixEpoch(662380416000000000LL), 4102444800LL);
    EXPECT_GT(Main::CurrentTimestamp(), 1700000000LL);
}

TEST(Constants, ZenMilestones) {
    const std::pair<int, int> cases[] = {{0, 5},    {14, 65},  {15, 75},  {20, 150},
                                         {21, 165}, {22, 181}, {23, 198}, {24, 216}};
    for (auto [index, score] : cases) {
        EXPECT_EQ(Constants::ZenMilestone(index), score) << index;
    }
    EXPECT_EQ(Constants::ZenMilestone(2000000000), std::numeric_limits<int>::max());
}

TEST(Constants, DeviceValuesTakeTheMobileSide) {
    EXPECT_FLOAT_EQ(Constants::UI_SIZE_LEFT, 110.5f);
    EXPECT_FLOAT_EQ(Constants::UI_SIZE_LEFT.Get(false), 0.0f);
    EXPECT_EQ(Constants::MAX_LOCOMOTIVES_PER_ROUTE_SANDBOX(), 6);
    EXPECT_EQ(Constants::MaxLocomotivesPerRouteSandbox(false), 8);
    EXPECT_FLOAT_EQ(Constants::SandboxBoostedPeepSpawnMultiplier(), 1.5f);
}

TEST_F(MainTest, HoldingControlPulsesARedCircleAtTheMouseEveryPointEightSeconds) {
    Frame();
    EXPECT_EQ(main->CursorPulseSprite(), nullptr);
    // Mouse at the screen's centre plus (125, -125) pixels: (100, -100) points at display scale 1.25.
    Engine::Get().Input().SetMousePosition(640.0f + 125.0f, 360.0f - 125.0f);
    Engine::Get().Input().KeyDown(KeyCode::LeftControl);
    Frame();
    const FInstancedGeoSprite* sprite = main->CursorPulseSprite();
    ASSERT_NE(sprite, nullptr);
    EXPECT_FLOAT_EQ(sprite->GetPosition().x, 100.0f);
    EXPECT_FLOAT_EQ(sprite->GetPosition().y, -100.0f);
    EXPECT_EQ(sprite->color(), static_cast<Color32>(UI::Constants::ERROR_RED));
    for (int i = 0; i < 24; ++i) { // 0.4 s into the pulse
        Frame();
    }
    EXPECT_GT(sprite->scale(), 64.0f);
    EXPECT_LT(sprite->alpha(), 155);
    for (int i = 0; i < 25; ++i) { // past 0.8 s: a new pulse has started
        Frame();
    }
    EXPECT_LT(sprite->scale(), 64.0f);
    Engine::Get().Input().KeyUp(KeyCode::LeftControl);
    for (int i = 0; i < 60; ++i) {
        Frame();
    }
    EXPECT_FLOAT_EQ(sprite->scale(), 128.0f); // the last pulse ran out and no new one began
    EXPECT_EQ(sprite->alpha(), 0);
    EXPECT_TRUE(sprite->HasGeoLayer()); // on the overlay stage, its faded engine object not drawn
    EXPECT_FALSE(sprite->Renderer());
}

TEST_F(MainTest, OnlyAnOrientationResizeReachesTheController) {
    UseRecorder("A");
    calls.clear();
    Corvane::screen->SignalResize.Raise(false);
    EXPECT_TRUE(calls.empty());
    Corvane::screen->SignalResize.Raise(true);
    EXPECT_EQ(calls, (std::vector<std::string>{"A.HandleOrientationChanged"}));
    EXPECT_EQ(main->GetPostFx()->LastWidth(), 1280);
}

TEST(MainInstance, AskingBeforeStartIsACheckedError) {
    ASSERT_FALSE(Main::HasInstance());
    try {
        Main::Instance();
        ADD_FAILURE() << "Main::Instance() gave an object before any was started";
    } catch (const std::logic_error& error) {
        EXPECT_NE(std::string(error.what()).find("before the application object was started"), std::string::npos);
    }
    {
        Main constructed; // constructing is not starting
        EXPECT_THROW(Main::Instance(), std::logic_error);
    }
}

// With user-made content on, a city folder whose file fails to load is shown to the player as a notification at
// the top centre naming the folder.
namespace {

// A start-up on the service-less platform (which reads user-made content) over a data folder of its own; the
// storage folder, the platform setting, the notifications and the screen are put back when it goes.
struct UgcStartUp {
    std::string storageFolder = Engine::Get().GetStorage().Folder();
    ScopedEnvironment platform{"QUELMIR_PLATFORM"};
    std::filesystem::path folder;
    explicit UgcStartUp(const std::string& prefix)
        : folder(std::filesystem::temp_directory_path() / (prefix + std::to_string(::getpid()))) {}
    ~UgcStartUp() {
        Engine::Get().GetStorage().SetFolder(storageFolder);
        NotificationSystem::Instance().Clear();
        Engine::Get().SetScreen(std::make_shared<NullScreen>());
        std::filesystem::remove_all(folder);
    }
};

} // namespace

TEST(MainUgc, AUserMadeCityThatFailsToLoadIsReportedToThePlayer) {
    GlobalStateGuard globals;
    UgcStartUp restore("quelmir-main-ugc-");
    std::filesystem::remove_all(restore.folder);
    std::filesystem::create_directories(restore.folder / "mod" / "broken");
    std::ofstream(restore.folder / "mod" / "broken" / "city.json") << "{ not a city";
    Engine::Get().GetStorage().SetFolder(restore.folder.string());
    ::setenv("QUELMIR_PLATFORM", "drmfree", 1);
    Engine::Get().SetScreen(std::make_shared<NullScreen>(1280, 720, 0.0f));
    NotificationSystem::Instance().Clear();
    Profile::Instance().Reset();
    {
        LogCapture log;
        Main main;
        main.Start();
        EXPECT_TRUE(log->Contains("CityDatabase: Failed to parse UGC city.json file in broken."));
        NotificationSystem::Instance().Update(0.1f);
        const NotificationSystem::Notification* shown = NotificationSystem::Instance().Current();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->position, NotificationSystem::Position::TOP_CENTRE);
        EXPECT_TRUE(shown->link.empty());
        EXPECT_NE(shown->message.Text().find("broken"), std::string::npos) << shown->message.Text();
        EXPECT_EQ(shown->message.Text().find("{CITY}"), std::string::npos) << shown->message.Text();
    }
}

// The user loadouts are read again once the cities have loaded: a loadout that builds on one of a folder read
// after its own ("a" on "b"'s) has its base from then on.
TEST(MainUgc, AUserLoadoutFindsItsBaseInALaterFolderOnTheSecondPass) {
    GlobalStateGuard globals;
    UgcStartUp restore("quelmir-main-ugc-audio-");
    std::filesystem::remove_all(restore.folder);
    for (const char* name : {"a", "b"}) {
        std::filesystem::create_directories(restore.folder / "mod" / name);
    }
    std::ofstream(restore.folder / "mod" / "a" / "audio.json") << R"({"id": "music", "base": "b-theme"})";
    std::ofstream(restore.folder / "mod" / "b" / "audio.json") << R"({"id": "theme"})";
    Engine::Get().GetStorage().SetFolder(restore.folder.string());
    ::setenv("QUELMIR_PLATFORM", "drmfree", 1);
    Engine::Get().SetScreen(std::make_shared<NullScreen>(1280, 720, 0.0f));
    Profile::Instance().Reset();
    {
        LogCapture log;
        Main main;
        main.Start();
        AudioDatabase* database = AudioSystem::Instance().Database();
        ASSERT_NE(database, nullptr);
        std::shared_ptr<AudioLoadout> a = database->GetLoadout("a-music");
        std::shared_ptr<AudioLoadout> b = database->GetLoadout("b-theme");
        ASSERT_TRUE(a && b);
        // The second pass read "b" again after "a", so "a" builds on the first reading of it.
        ASSERT_NE(a->BaseLoadout(), nullptr);
        EXPECT_EQ(a->BaseLoadout()->Id(), "b-theme");
        EXPECT_EQ(b->BaseLoadout(), nullptr);
    }
}

TEST_F(MainTest, CitiesAskThePlayersProfileWhetherTheirAchievementIsDone) {
    // Paris needs an achievement of another city in classic mode; London needs none.
    CityDefinition* paris = CityDatabase::Instance().Item("paris");
    CityDefinition* london = CityDatabase::Instance().Item("london");
    ASSERT_TRUE(paris && london);
    ASSERT_FALSE(paris->RequiredAchievements()[static_cast<int>(GameMode::CLASSIC)].empty());
    EXPECT_TRUE(london->IsUnlocked(GameMode::CLASSIC));
    EXPECT_FALSE(paris->IsUnlocked(GameMode::CLASSIC));
    Profile::Instance().CompleteAchievement(paris->RequiredAchievements()[static_cast<int>(GameMode::CLASSIC)][0],
                                            false, false);
    EXPECT_TRUE(paris->IsUnlocked(GameMode::CLASSIC));
    main.reset();
    EXPECT_FALSE(paris->IsUnlocked(GameMode::CLASSIC));
}

TEST_F(MainTest, TheEditionTablesTranslateTheAchievementsLoadedAtStartUp) {
    // The built-in daily achievement keeps the id the daily service completes it by, so its description is found;
    // a record asked for by the older id, or by the Chinese title it was once filed under, finds it too.
    const AchievementDatabase& database = AchievementDatabase::Instance();
    ASSERT_TRUE(database.ContainsAchievement("dailychallengeoneday"));
    EXPECT_FALSE(database.ContainsAchievement("每日挑战"));
    EXPECT_EQ(database.Item("dailychallengeoneday")->Description(),
              StringId::ACHIEVEMENT_DESCRIPTION_DAILYCHALLENGEONEDAY);
    EXPECT_TRUE(database.ContainsAchievement("london1"));
    Profile::Instance().CompleteAchievement("dailychallengeoneday", false, false);
    EXPECT_TRUE(Profile::Instance().IsAchievementCompleted("daily_challenge_one_day", false)); // the older id
    EXPECT_TRUE(Profile::Instance().IsAchievementCompleted("每日挑战", false));
    // One record for the daily achievement, saved under its current id (the edition's panel files records of its
    // own achievements beside it).
    const std::vector<Achievement>& records = Profile::Instance().ProFileData().Achievements();
    const auto daily = std::find_if(records.begin(), records.end(),
                                    [](const Achievement& record) { return record.Id() == "dailychallengeoneday"; });
    ASSERT_NE(daily, records.end());
    EXPECT_EQ(std::count_if(records.begin(), records.end(),
                            [](const Achievement& record) { return record.Id() == "dailychallengeoneday"; }),
              1);
    const auto saved = Profile::Instance().ProFileData().ToDictionary()["achievements"];
    EXPECT_EQ(saved[static_cast<std::size_t>(daily - records.begin())]["id"], "dailychallengeoneday");
    // A locked city's unlock sentence now names the goal of the achievement it needs.
    const CityDefinition* paris = CityDatabase::Instance().Item("paris");
    ASSERT_NE(paris, nullptr);
    const std::string sentence = paris->UnlockRequirements(GameMode::CLASSIC).Text();
    EXPECT_NE(sentence.find("000"), std::string::npos) << sentence; // london1's 1,000 passengers
}
