#pragma once
// The application object: starts every service of the game in a fixed order, owns the platform-services object,
// the remote-API client, the fonts, the scene, the post effects, the background clear and the one active
// controller, and drives them once per frame. Main thread only.

#include "app/DeviceTraits.h"
#include "base/BuildFlags.h"
#include "cityview/AppServices.h"
#include "content/GameMode.h"
#include "engine/Host.h"
#include "engine/Signal.h"
#include "engine/TweenHandle.h"
#include "framework/IController.h"
#include "menus/MenuScreenFactory.h"
#include "menus/MenuServices.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CityDefinition;
class DailyChallengeProfile;
class Corvane;
class FClearSprite;
class FInstancedGeoSprite;
class FontDatabase;
class Game;
class IAaProfiles;
class IScoreBoards;
namespace PlatformSharedServices {
class Services;
}
class GameAudio;
class Platform;
class PostFx;
class RemoteApi;
class ResolutionChange;
class ScenarioDefinition;
class Scene;

// What the executable's command line asks for.
struct LaunchOptions {
    HostOptions host;
    std::string startGameCityId;                // empty: none
    GameMode startGameMode = GameMode::CLASSIC; // --mode: the mode of the game --start-game starts
    bool noBlur = false;                        // -noblur: the screen effects lay the levels tint alone, never the blur
    bool noVignette = false;                    // -novignette: no vignette
    bool noTint = false;                        // -notint: no warm tint (theme changes then do not reach the effects)
    // Writes each open station's place in the window to stdout whenever it changes (for scripts that drive the
    // window with a real pointer).
    bool printStationScreenPositions = false;
    bool showUsage = false; // --help or -h: print the usage and exit 0
    std::string error;      // not empty: the line is refused, and this says why

    // Every option is checked whole: a number that is not one, or out of range, is refused with a message.
    static LaunchOptions Parse(int argc, const char* const* argv);
    static const char* Usage();
};

class InGameScreenFactory;
class NicknamePromptScreen;
class Main : public IHostApplication, public IAppServices, public IMenuServices {
public:
    static constexpr float DIAGNOSTICS_PERIOD = 60.0f;
    static constexpr float GC_PERIOD = 300.0f;
    static constexpr float DefaultAspectRatio = AppServices::DefaultAspectRatio;

    Main();
    ~Main() override;
    Main(const Main&) = delete;
    Main& operator=(const Main&) = delete;

    // The started application object. Asking before Start (or after its destruction) is an error of the caller:
    // std::logic_error with a message saying so, never a null dereference.
    static Main& Instance();
    static bool HasInstance() { return instance != nullptr; }

    // Engine callbacks.
    void Start() override;
    void FixedUpdate() override;
    void Update() override;
    void LateUpdate() override;
    void EndOfFrame() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationFocus(bool focused) override;
    void OnApplicationQuit() override;
    void OnMemoryWarning(const std::string& message) override;
    void OnWindowResized(int width, int height) override;
    void ClearColor(float rgba[4]) const override;

    // The framework's signals.
    void CorvaneUpdate();
    void CorvaneLateUpdate();

    // Controllers. A switch asked during a frame happens at the end of that frame; outside a frame at once.
    // The application owns the game being played: it is released when the next game starts or once the menu has
    // taken over from it. What a switch replaces (the controller, the game) is destroyed only at a frame's
    // boundary (the end of the frame, or the start of the next one for a switch outside a frame), so that the
    // game or controller that asked for the switch may go on running until it returns.
    void StartGame(std::unique_ptr<Game> game) override;
    void RetireGame(std::unique_ptr<Game> game) override;
    // A new game of the mode on a fresh city of the definition, playing the scenario when one is given (one that
    // cannot be played is logged and the game starts without it).
    void StartGame(GameMode mode, const ScenarioDefinition* scenarioDefinition, const CityDefinition& cityDefinition);
    // `game`: the game being left (the one the application holds), or null. The menu is given it while it is
    // built; another game is not the application's to give and the menu gets none.
    void StartMenu(Game* game) override;
    // The game being played; null when none (a game left for the menu is no longer the current one).
    Game* CurrentGame() const { return game.get(); }
    // A city id whose game starts at start-up in place of the menu (the command line's --start-game); empty: none.
    void SetStartGameCityId(std::string cityId) { startGameCityId = std::move(cityId); }
    // The mode of that game (CLASSIC unless set).
    void SetStartGameMode(GameMode value) { startGameMode = value; }
    // "station ID at X Y" on stdout (window pixels, y down) for every open station of the game being played, once
    // and again whenever its place in the window changes.
    void SetPrintStationScreenPositions(bool value) { printStationScreenPositions = value; }
    // The command line's switches of the screen effects (-noblur, -novignette, -notint); before Start.
    void SetEffectSwitches(bool noBlur, bool noVignette, bool noTint);
    void SetController(std::function<std::unique_ptr<IController>()> factory);
    // While held (behind the splash), the frames run but the controller is not updated: what it shows waits.
    void SetIsHeld(bool value) { isHeld = value; }
    bool IsHeld() const { return isHeld; }
    IController* Controller() const { return controller.get(); }
    bool HasPendingControllerSwitch() const { return static_cast<bool>(pendingController); }

    void HandleThemeChanged();
    void HandleProfileChanged();
    void HandleSavedGamesChanged();
    void ForceGarbageCollection();
    void Exit();

    // Resolution.
    void ConfigureResolution(int width, int height);
    void SetResolution(int width, int height, bool fullscreen, int display);
    void HandleResolutionChanged(int width, int height);
    void ScreenResizeDelegate(bool wasResizedDueToOrientationChange);
    void HandleOrientationChanged();
    const ResolutionChange* PendingResolutionChange() const { return resolutionChange.get(); }
    // F11: the window goes full screen at the display's resolution, or back to the size it had before.
    void ToggleFullscreen();

    // Properties.
    Scene* GetScene() const { return scene.get(); }
    PostFx* GetPostFx() const override { return postFx.get(); }
    FClearSprite* ClearSprite() const override { return clearSprite.get(); }
    RemoteApi* GetRemoteApi() const { return api.get(); }
    Platform* GetPlatform() const { return platform.get(); }
    DeviceTraits GetDeviceTraits() const { return traits; }
    DeviceGraphicsProperties GetDeviceGraphicsProperties() const { return graphicsProperties; }
    bool HasFastMemoryAccess() const override {
        return HasFlag(graphicsProperties, DeviceGraphicsProperties::FastMemoryAccess);
    }
    const std::string& PlatformGroup() const { return platformGroup; }
    const std::string& ApplicationDataPath() const { return dataPath; }
    float AspectRatio() const override { return aspectRatio; }
    float AspectScale() const override { return aspectScale; }
    bool IsTablet() const override { return HasFlag(traits, DeviceTraits::Tablet); }
    bool IsInGame() const { return controller && controller->IsGameController(); }
    // The desktop publisher plug-in's nickname prompt over the menu; null until one is asked for, and again once
    // the menu it was shown on goes (a game starts, the window is laid out anew), which drops the request.
    NicknamePromptScreen* NicknamePrompt() const { return nicknamePrompt.get(); }
    bool HasReceievedMemoryWarning() const { return receivedMemoryWarning; }
    bool SupportsPressureTouch() const { return false; }
    static bool IsBuilding() { return instance == nullptr; }
    float AspectRatioDelta() override;

    static constexpr bool IsMobile() { return BuildFlags::IsMobile; }
    static constexpr bool IsTouch() { return BuildFlags::IsTouch; }
    static constexpr bool IsExpo() { return BuildFlags::IsExpo; }
    static constexpr bool IsExhibition() { return BuildFlags::IsExhibition; }
    static constexpr bool HasLoadingScreen() { return BuildFlags::HasLoadingScreen; }
    static constexpr bool AreGamesArchivedOnExit() { return BuildFlags::AreGamesArchivedOnExit; }
    static constexpr bool AreGamesArchivedOnLostFocus() { return BuildFlags::AreGamesArchivedOnLostFocus; }
    static constexpr bool IsLocaleSettingManual() { return BuildFlags::IsLocaleSettingManual; }
    static bool IsModeSupported(GameMode mode) { return AppServices::IsModeSupported(mode); }

    // Whole seconds since 1970-01-01 00:00 UTC, kept in 64 bits.
    static std::int64_t CurrentTimestamp();
    // The same arithmetic on a .NET-style tick count (100 ns since 0001-01-01), no time-zone conversion.
    static std::int64_t ConvertDateTimeToSecondsSinceUnixEpoch(std::int64_t ticks);

    // Device class from the screen: a diagonal above 6 inches is a tablet; no DPI means a phone. Logs as it goes.
    static DeviceTraits ClassifyDevice(int pixelWidth, int pixelHeight, float dpi);

    // Controllers and games a switch replaced that wait for the frame's boundary to be destroyed (tests).
    std::size_t SetAsideCount() const { return retiredControllers.size() + retiredGames.size(); }
    // Frames the per-frame driver ran (tests).
    int CorvaneUpdateCount() const { return corvaneUpdates; }
    // The red circle that pulses at the mouse while Control is held (none until first used).
    const FInstancedGeoSprite* CursorPulseSprite() const { return cursorPulseSprite.get(); }

private:
    // Frames a resumed game runs before its saved game no longer counts as one whose resume failed.
    static constexpr int ResumeTrialFrames = 10;
    // Resumes of one record in a row that never got past their trial before it is kept aside.
    static constexpr int MaxInterruptedResumes = 2;

    void Begin();
    // Begin's steps, in their order.
    void StartFramework();
    void StartAudio(const std::vector<std::string>& ugcPaths);
    void InstallGameServices();
    void LoadAtlases();
    void LoadContent(const std::vector<std::string>& ugcPaths);
    void ConnectProfile();
    void StartOnlineServices();
    void StartScreenEffects();
    void StartFirstController();
    void ConnectAntiAddictionSignals();
    // The play-time limit of the anti-addiction rules: a running game is left for the menu (kept as the saved
    // game); in the menu nothing happens.
    void HandleAaTimeLimitReached();
    // Resumes the profile's saved game, or keeps it aside when it cannot be resumed or did not survive the last
    // start's resume.
    void ResumeSavedGame();
    void ApplyPendingController();
    // The game being played is released and set aside for DropRetired.
    void ReleaseGame();
    // Destroys what the switches set aside; only at a frame's boundary.
    void DropRetired();
    // The first engine call of a frame drops what a switch outside the frame set aside.
    void EnterFrame();
    void RunGuarded(const char* what, const std::function<void()>& body);
    // The screen effects take the theme of what is shown: the game's city, else the menu city.
    void ThemeTheEffects(bool tween);
    void UpdateCursorPulse();

    static Main* instance;
    static float aspectDelta;

    std::string platformGroup;
    DeviceTraits traits = DeviceTraits::Phone;
    // The simulation's device class before Start set it, put back when the application goes.
    bool wasPhoneBeforeStart = true;
    bool hasSetDeviceClass = false;
    DeviceGraphicsProperties graphicsProperties = DeviceGraphicsProperties::None;
    std::unique_ptr<RemoteApi> api;
    // The profile prunes its daily results as the challenge changes (made at Start, gone before the profile's hooks).
    std::unique_ptr<DailyChallengeProfile> dailyChallengeProfile;
    // Where finished games' scores go: the cities' boards, through the platform (installed at Start, while it runs).
    std::unique_ptr<IScoreBoards> scoreBoards;
    // The platform's shared services (score and achievement syncs, the rating address, the version check), made
    // before the platform starts and gone before it goes.
    std::unique_ptr<PlatformSharedServices::Services> sharedServices;
    std::unique_ptr<Corvane> corvane;
    std::unique_ptr<Scene> scene;
    std::unique_ptr<PostFx> postFx;
    // Fills every game's screen slots while the application runs.
    std::unique_ptr<InGameScreenFactory> screenFactory;
    // The front-end slots this application filled, with the factories it replaced (put back when it goes).
    std::vector<std::pair<MenuOption, MenuScreenFactory::Factory>> replacedMenuScreens;
    std::unique_ptr<FClearSprite> clearSprite;
    std::unique_ptr<IController> controller;
    std::unique_ptr<Game> game;                                   // the game of the game controller
    std::unique_ptr<Game> pendingGame;                            // waits for the deferred switch
    std::vector<std::unique_ptr<IController>> retiredControllers; // released, destroyed by DropRetired
    std::vector<std::unique_ptr<Game>> retiredGames;              // released, destroyed by DropRetired
    std::unique_ptr<GameAudio> gameAudio;
    bool installedStationEditor = false;
    bool installedCityAudio = false; // the cities' audio environments come from the hub's loadouts
    bool startedAudio = false;       // the audio hub was started by this application (and goes with it)
    std::string startGameCityId;
    GameMode startGameMode = GameMode::CLASSIC;
    bool printStationScreenPositions = false;
    std::array<std::pair<int, int>, 128> printedStationPositions{}; // by station id, one past the place printed
    std::string printedReplayButton; // the last line printed of the replay button
    void PrintStationScreenPositions();
    // The daily challenge's road through the menu for a script: "button daily at X Y" (the home screen's entry)
    // and "button dailyplay at X Y" (the challenge screen's play button) while each can be pressed, in window
    // pixels, "... hidden" otherwise; each line when it changes. With sub-profiles, the selection's
    // "profilecreate" and "profilelogin" and the look screen's "profileicon", "profilecolor" (their next arrows)
    // and "profileconfirm" the same way, and "loadingplay" (the loading screen's play arrow). The edition's panel:
    // "achievements", "achievementicon", "achievementsandbox", "credits", and "credits column at X Y moving|still".
    void PrintMenuButtonPositions();
    std::string printedDailyButton;
    std::string printedDailyPlayButton;
    std::string printedAchievementButtons[3];
    std::string printedCreditsColumn;
    std::string printedCreditsButton;
    // The last lines printed of the sub-profile buttons: create, log in, the icon's and colour's next arrows,
    // confirm, and the loading screen's play arrow that leads to them.
    std::array<std::string, 6> printedProfileButtons;
    bool effectsNoBlur = false;
    bool effectsNoVignette = false;
    bool effectsNoTint = false;
    std::unique_ptr<Platform> platform;
    std::unique_ptr<FontDatabase> fontDatabase;
    float aspectRatio = 1.3333334f;
    float aspectScale = 1.0f;
    std::unique_ptr<ResolutionChange> resolutionChange;
    // A window resize that came while a change was pending: looked at again once that change is done.
    bool isResizePending = false;
    // The window's size before it went full screen with F11 (0: none known).
    int windowedWidth = 0;
    int windowedHeight = 0;
    std::shared_ptr<FInstancedGeoSprite> cursorPulseSprite;
    TweenHandle cursorPulseTween;
    std::string dataPath;
    float diagnosticsTimer = DIAGNOSTICS_PERIOD;
    float gcTimer = GC_PERIOD;
    bool receivedMemoryWarning = false;

    std::function<std::unique_ptr<IController>()> pendingController;
    bool inFrame = false;
    bool isHeld = false;
    int corvaneUpdates = 0;
    int resumeTrialFrames = 0; // frames left until a resumed game has shown it runs
    std::vector<Connection> platformConnections;
    std::unique_ptr<IAaProfiles> aaProfilesView; // the China platform's view of the sub-profiles
    void AskNickname(std::function<void(const std::string&)> answer);
    void DropNicknamePrompt();
    std::unique_ptr<NicknamePromptScreen> nicknamePrompt;
    std::function<void(const std::string&)> nicknameAnswer;
    ScopedConnection screenResizeConnection;
};
