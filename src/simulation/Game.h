#pragma once
// One game in progress on one city. The game owns its city (and through it the clock), its randomness, the
// upgrade inventory and the twelve in-game screen slots; it locks the game clock to the audio pulse (one pulse
// is one game hour), switches speed only on a pulse, corrects the drift between clock and pulses and runs the
// hourly step (weekly upgrades, game over, the screens that open on the beat).
//
// The audio hub raises its pulse signal during its per-frame update, before the controller updates the game, so
// the queued pulses need no lock. Main thread only.
//
// The leaderboards and achievements are not part of this build; the steps of the frame that belong to them are
// left out. The screens are reached through GameScreens, the HUD through IGameHud (made by the installed GameHud
// factory), the tips through IGameTips, the upgrade drag through IAssetBuilder, the sandbox's station editor
// through IStationEditor, and what scenario events do to the HUD and tips through IGameInterface.

#include "audio/AudioEventType.h"
#include "content/GameMode.h"
#include "content/GameScreen.h"
#include "engine/Rect.h"
#include "engine/Signal.h"
#include "engine/Vector2.h"
#include "framework/FTouch.h"
#include "math/InertialValue.h"
#include "simulation/AchievementHelperSystem.h"
#include "simulation/AchievementPlayState.h"
#include "simulation/AudioSync.h"
#include "simulation/CityServices.h"
#include "simulation/DailyScoreBoard.h"
#include "simulation/GameCamera.h"
#include "simulation/GameDailyChallenge.h"
#include "simulation/GameScreens.h"
#include "simulation/GameStatistics.h"
#include "simulation/IAchievementChallenge.h"
#include "simulation/IGameHud.h"
#include "simulation/PulseBook.h"
#include "simulation/SandboxEditMode.h"
#include "simulation/ScenarioState.h"
#include "simulation/ScoreController.h"
#include "simulation/SpawnController.h"
#include "simulation/TouchRouting.h"
#include "simulation/ZoomSchedule.h"
#include "simulation/common/DeveloperModes.h"
#include "simulation/common/IAssetBuilder.h"
#include "simulation/common/IAssetGame.h"
#include "simulation/common/ICityGame.h"
#include "simulation/common/IGameInterface.h"
#include "simulation/common/IStationEditor.h"
#include "simulation/common/TimeInterval.h"
#include "simulation/network/AssetDatabase.h"
#include "simulation/network/LineBuilder.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class AchievementDefinition;
class AchievementRestrictionDefinition;
enum class AchievementType : std::int32_t;
enum class RestrictionType : std::int32_t;
enum class RestrictionScope : std::int32_t;

class IGameMusic;
class IMessageAnchor;
class City;
class IGameInterface;
class IGameTips;
class Scenario;
class ScenarioEvent;
class CityView;
class Randomator;
class GameArchive;
class IStationEditor;
class CityGrid;
class CityObstacleMask;
class Movie;
class LineBuilder;
class ITouchable;
class ILineEditor;
class Station;
class Locale;
enum class GameArchiveMotive : std::int32_t;

class Game : public ICityGame,
             public IAssetGame,
             public ILineBuilderGame,
             public FSmartTouchableInterface,
             public FMultiTouchableInterface {
public:
    static constexpr int ScreenCount = static_cast<int>(GameScreen::Count);
    // Pulses held before the frame consumes them; a stalled frame drops the oldest beyond this.
    static constexpr std::size_t MaxQueuedPulses = PulseBook::MaxQueuedPulses;
    // Hours of drift within which the clock counts as on the pulse.
    static constexpr float DriftTolerance = 0.1f;
    // The first pulse after an unpause that finds the clock this far behind is taken for the hour before.
    static constexpr float UnpauseDriftLimit = 0.7f;
    static constexpr float MinAudioTimeScale = 0.67f;
    static constexpr float MaxAudioTimeScale = 1.5f;

    // A new game on `city` (taken over). `randomator` null: an unseeded one of the game's own; not owned when
    // given. `hub` is the music whose pulses drive the game (the application's hub, `GameMusic::Default()`, when
    // none is given).
    Game(GameMode mode, std::unique_ptr<City> city, Randomator* randomator, bool isDailyChallenge, IGameMusic& hub);
    // The same, playing `scenario` (may be null) from the start: its opening events act before the city starts.
    Game(GameMode mode, std::unique_ptr<Scenario> scenario, std::unique_ptr<City> city, Randomator* randomator,
         bool isDailyChallenge, IGameMusic& hub);
    Game(GameMode mode, std::unique_ptr<City> city, Randomator* randomator = nullptr, bool isDailyChallenge = false);
    // A saved game resumed where it stood (GameResume.cpp): its city, stations, passengers, lines and trains,
    // clock, score, statistics, upgrades, zoom and mode. `isAutoResume`: the application resumes it at start-up
    // (transitions snap). The gameplay randomness is not part of the record: it starts afresh, or goes on from
    // `givenRandomator` (not owned) for the game and its city; the city reads `cityServices`. Throws
    // std::runtime_error, with a message saying why, when the record cannot make a game (no city definition, a city
    // that cannot be restored).
    Game(const GameArchive& archive, bool isAutoResume, IGameMusic& hub, Randomator* givenRandomator = nullptr,
         const CityServices& cityServices = {});
    Game(const GameArchive& archive, bool isAutoResume);
    // A game resumed from `previous`'s record in the same session, on the same hub, takes over where the hub's
    // pulses stood for it (GameResume.cpp): the clock's lock to the pulses, the pulses not yet taken, the drift
    // correction and the speed, which the record does not hold. The resumed game then goes on from the next
    // frame as `previous` would have, instead of waiting for a pulse as a game resumed at start-up does.
    void ContinuePulsesOf(const Game& previous);
    ~Game() override;
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // Leaves the pulse signal, releases the city and every screen. Safe to call twice; the destructor calls it.
    void Release();
    void Restart();

    // ---- Frame ----
    void Update(float deltaTime);
    // After every update of the frame: the upgrade drag's icon follows the finger.
    void LateUpdate();
    // The pulse signal's handler: queues the pulse's DSP time and running step count.
    void OnPulse(double pulseTime, int pulseStep, int pulseCount);

    // ---- Drift between the clock and the pulses ----
    // Hours by which the clock (hour of the day `clockHour`) lags the pulse that stands for game hour `pulseHour`:
    // the nearest of the candidates a day apart, so that a clock just past midnight and ahead of a 23:00 pulse
    // is seen ahead, not nearly a day behind. Ties go to the later candidate.
    static float PulseDrift(int pulseHour, float clockHour);
    // The factor applied to the game delta for a drift of `drift` hours (1 + drift, within 0.67..1.5).
    static float AudioTimeScaleForDrift(float drift);

    // ---- State ----
    City& GetCity() override { return *city; }
    // The camera on the city: its zoom follows the automatic zoom-out.
    CityView& View() { return *view; }
    const CityView& View() const { return *view; }
    const City& GetCity() const { return *city; }
    Randomator& Random() { return *randomator; }
    IGameMusic& Hub() const { return hub; }
    const TimeInterval& Time() const { return time; }
    AudioSync& Sync() { return pulseBook.sync; }
    const AudioSync& Sync() const { return pulseBook.sync; }
    int NextPulseHour() const { return pulseBook.nextPulseHour; }
    float AudioTimeScale() const { return pulseBook.audioTimeScale; }
    float TotalTime() const { return totalTime; }
    int LastHourScheduled() const { return lastHourScheduled; }
    int Day() const { return day; }
    int Week() const { return week; }
    std::size_t QueuedPulseCount() const { return pulseBook.pulseTimes.size(); }
    bool IsDailyChallenge() const { return dailyChallengeState.isDailyChallenge; }
    GameMode OriginalMode() const { return originalMode; }

    void SetMode(GameMode value);
    void SetIsPaused(bool value);
    // The developer switches (their overlays draw only in builds that have them).
    DeveloperModes& Developer() { return developerModes; }
    const TimeScale& ScheduledTimeScale() const { return *pulseBook.scheduledTimeScale; }
    void SetScheduledTimeScale(const TimeScale& value);
    void SetIsOver(bool value);
    Station* GetOvercrowdedStation() const { return overcrowdedStation; }
    void ResetOvercrowdedStation() { overcrowdedStation = nullptr; }
    int Score() const { return scoreController->Score(); }
    const ScoreController& GetScoreController() const { return *scoreController; }
    // ZEN milestones: the rolling score that awards the next upgrade, and the one that awarded the last (0 before
    // the first).
    int NextMilestone() const;
    int PreviousMilestone() const;
    int NextMilestoneIndex() const { return nextMilestone; }
    void ReachMilestone();
    // The upgrades a week (or a ZEN milestone) awards: 1, or for a user-made city with groups of its own one fewer
    // than it has groups (at least 1).
    int AwardedAssetCount() const;
    // The upgrades the upgrade screen offers now.
    int PendingLocomotiveCount() const;
    // Records the game in the player's profile, uploads it to the city's board for the mode and, for a daily
    // challenge still current (within a day of it), submits it to the challenge's board (GameScores.cpp).
    void SubmitScore();
    // The daily challenge's board the game's score goes to; nothing for another game, or for a resumed challenge
    // until its score is submitted.
    const std::optional<DailyScoreBoard>& DailyChallengeLeaderboard() const {
        return dailyChallengeState.dailyChallengeLeaderboard;
    }

    // ---- Sigil ----
    // Appends to `linkIds` the id of the first link, scanning the city's lines and each line's links in order,
    // whose two stops' stations are tagged `station0Tag` and `station1Tag` (either way round), and gives the
    // index of its line in the city's list; -1 when there is none.
    int GetLineId(const std::string& station0Tag, const std::string& station1Tag, std::vector<int>& linkIds) const;
    // The hidden figure of the city's tagged stations: its outer, inner and centre lines and four loops, each on
    // one line, and no other link anywhere.
    bool IsSigilComplete() const;
    bool HasShownSigil() const { return shownSigil; }
    const GameStatistics& Statistics() const { return statistics; }
    // The replay: a frame of the lines at the start (and restart), at each new day and at game over, unless
    // the mode allows no replay (DoesAllowMovies).
    ::Movie& GetMovie() const { return *movie; }
    // A row of the daily statistics from the city's counters, which then start a new period.
    void RecordStatistics();
    // Development: writes the statistics table into the data folder; its file name, or nothing on failure.
    std::optional<std::string> DumpStatistics() const;
    int PendingAssetCount() const { return pendingAssetCount; }
    void SetPendingAssetCount(int value) { pendingAssetCount = value; }
    int LastWeekAwardsProcessed() const { return lastWeekAwardsProcessed; }
    // The upgrade screen closed: nothing pending, and every open station's countdown at least 5 s.
    void StartWeek();
    void OnExitToMenu();
    // A finished game continued in the sandbox: the sandbox's upgrades join the inventory and its camera and
    // grid are set up, without a restart.
    void PrepareSandbox();
    // The sound of a finished game going on (endless or sandbox), now on the hub's clock.
    void ScheduleContinueEvent();
    // The saved game of this game, or null for a daily challenge (this game does not know the challenge's
    // expiry, and a record without it would resume as an ordinary game). The achievement records are not kept
    // by this game yet: the record holds what a game starts with for them.
    std::unique_ptr<GameArchive> CreateArchive(GameArchiveMotive motive) const;
    // The platform's rich presence: the city (a user-made city's own name, else its name's text key), the mode
    // and `presenceScore`.
    void SetRichPresence(int presenceScore);

    bool CanStationsOvercrowd = true;
    bool IsAutoZoomEnabled = true;
    bool IsAutoStationSpawningEnabled = true;
    // Scenarios switch automatic passenger spawning off; due appearances are then dropped unless forced.
    bool IsAutoPassengerSpawningEnabled() const override { return isAutoPassengerSpawningEnabled; }
    void SetIsAutoPassengerSpawningEnabled(bool value) { isAutoPassengerSpawningEnabled = value; }

    // ---- Screens and input lock ----
    void BuildScreens();
    GameScreen Screen() const { return currentScreen; }
    void SetScreen(GameScreen value);
    GameScreen ScheduledScreen() const { return scheduledScreen; }
    bool IsScreenChangeScheduled() const override { return scheduledScreen != GameScreen::None; }
    IGameScreen* GetScreen(GameScreen slot) const;
    bool IsLocked() const override { return isLocked; }
    // Locking ends a line-drawing gesture in progress.
    void SetIsLocked(bool value);
    void HandleThemeChanged();
    void HandleProfileChanged();
    // The HUD, then every screen, takes the new locale's texts and direction.
    void HandleLocaleChanged(const Locale& newLocale);
    void HandleOrientationChanged();
    void HandleApplicationPaused();
    void HandleApplicationResumed() {}
    void ResumeAudio();

    // ---- Automatic zoom-out ----
    void BeginZoom(float target, float duration, float delay, float earlyCoefficient, float lateCoefficient);
    float GetZoomAtTime(float t) const override;
    float ZoomEndTime() const override { return zoomSchedule.zoomEndTime; }
    float ZoomMinimum() const { return camera.zoom.Min(); }
    // The camera's zoom before it is held within its limits.
    float RawZoom() const { return camera.zoom.RawValue(); }
    bool ReachedEndZoom() const { return zoomSchedule.reachedEndZoom; }

    // ---- Camera (GameCamera.cpp) ----
    // The camera is three springy values: the zoom and the pan position x and y (city units). Gestures may push
    // them past their limits; they spring back when the gesture ends.
    static constexpr float DoubleTapLength = 0.25f; // seconds a tap of a double tap may last
    static constexpr float DoubleTapGap = 0.5f;     // seconds between the two taps
    static constexpr float ScrollDamping = 100.0f;  // overshoot (city units) at which edge scrolling stops
    static constexpr float GestureMoveThreshold = 5.0f;
    static constexpr float PanRange = GameCamera::PanRange;   // rubber band of x and y (city units)
    static constexpr float ZoomRange = GameCamera::ZoomRange; // rubber band of the zoom
    static constexpr float EdgeBandFraction = 0.06f; // of the screen width: the edge-scroll band
    // Each notch of the mouse wheel multiplies the zoom by this (within the zoom's limits).
    static constexpr float WheelZoomStep = 1.1f;
    // A touchpad's pinch: the zoom times e^(this x the spread's change in touchpad widths), so a quarter of the
    // pad's width doubles it.
    static constexpr float TouchpadPinchZoom = 2.77f;
    const InertialValue& ZoomValue() const { return camera.zoom; }
    const InertialValue& PanX() const { return camera.x; }
    const InertialValue& PanY() const { return camera.y; }
    float GetZoom() const { return camera.zoom.RawValue(); }
    float GetMinZoom() const { return camera.zoom.Min(); }
    float GetDefaultZoomScale() const { return camera.zoom.Min(); }
    // The zoom the view shows: the raw zoom held by its rubber band.
    float ConstrainedZoom() const;
    void GetDefaultOffsetPosition(Vector2& position, float& scale) const;
    void RestoreZoom(bool updateZoomScales);
    const Rect& GestureBounds() const { return camera.gestureBounds; }
    void UpdateGestureBounds();
    Rect GetSafeVisibleArea(float atTime) const;
    void SetFocusPoint(Vector2 point, bool overwritePreviousZoom);
    void ResetFocusPoint();
    bool IsFocusing() const { return camera.isFocusing; }
    void BeginGesture(Vector2 screenPosition);
    void BeginPanGesture(Vector2 screenPosition);
    void UpdateGesture(Vector2 screenPosition);
    void EndGesture();
    bool IsGesturing() const { return camera.isGesturing; }
    bool HasGestureMoved() const { return camera.hasGestureMoved; }
    bool IsPanning() const { return camera.isPanning; }
    bool IsZooming() const { return camera.isZooming; }
    bool IsScrolling() const { return camera.isScrolling; }
    bool DidDoubleTap() const { return camera.didDoubleTap; }
    Vector2 ScrollingDirection() const { return camera.scrollingDirection; }
    float BufferDistance() const { return camera.bufferDistance; }
    // The mouse wheel (or a touchpad's pinch) about `screenPosition`: the zoom times `factor`, held within its
    // limits, with the city point under the pointer kept where it is.
    void ZoomAbout(Vector2 screenPosition, float factor);
    // The camera's frame step, after the city's update: automatic zoom-out, focus, edge scrolling, springs,
    // and the zoom and offset handed to the view.
    void UpdateCamera(const TimeInterval& interval);

    // ---- Touch routing (GameTouch.cpp) ----
    // The game as the touch manager's target: one finger acts on what lies under it or pans, two pinch.
    static constexpr float TouchMovementThreshold = 5.0f;
    static constexpr float TapDistanceThreshold = 20.0f;
    static constexpr float DoubleTapDelay = 0.35f;
    static constexpr float StationTouchBuffer = 10.0f;
    static constexpr float FocusTouchBuffer = 20.0f;
    static constexpr float TerminatorTouchBuffer = 30.0f;
    static constexpr float RailcarTouchBuffer = 10.0f;
    static constexpr float RailcarTouchSizeExpansion = 20.0f;
    static constexpr float RouteTouchBuffer = 25.0f;
    static constexpr float PhoneTouchBuffer = 10.0f;
    static constexpr float AssetPlacementTouchBuffer = 30.0f;
    static constexpr Vector2 TouchOffset() { return {25.0f, 50.0f}; }
    int touchPriority() const override { return -1; }
    bool HandleSmartTouchBegan(int slotIndex, const FTouch& touch) override;
    void HandleSmartTouchMoved(int slotIndex, const FTouch& touch) override;
    void HandleSmartTouchEnded(int slotIndex, const FTouch& touch) override;
    // Every followed finger at once (the frame update's end of a gesture whose finger is gone).
    void EndAllTouches();
    void HandleSmartTouchCanceled(int slotIndex, const FTouch& touch) override;
    void HandleMultiTouch(const std::vector<FTouch>& touches) override;
    bool HandleTouchBegan(Vector2 position);
    void HandleTouchMoved(Vector2 position);
    void HandleTouchEnded(Vector2 position);
    void HandleTouchCanceled();
    ITouchable* GetTouchableAt(Vector2 position);
    void SetActiveObject(ITouchable* touchable, Vector2 position);
    // Set by the upgrade drag while it carries an upgrade: touches are then offset from the finger.
    bool HasTouchOffset() const;
    void SetHasTouchOffset(bool value) { touchRouting.hasTouchOffset = value; }
    ITouchable* ActiveObject() const { return touchRouting.activeObject; }
    ITouchable* FocusObject() const { return touchRouting.focusObject; }
    ITouchable* TappedObject() const { return touchRouting.tappedObject; }
    ITouchable* PendingTouchedObject() const { return touchRouting.pendingTouchedObject; }
    Station* AmbiguouslyTouchedStation() const { return touchRouting.ambiguouslyTouchedStation; }
    bool IsFollowingFinger(int fingerId) const;
    // Registers the game with the framework's touch manager (a smart-touch target at priority -1 and, on touch
    // devices, a multi-touch target), or takes it off; the game controller does it for the game's whole run.
    void SetIsTouchTarget(bool value);
    bool IsTouchTarget() const { return touchRouting.isTouchRouted; }
    // Forgets every touch target that refers to `touchable` (it is going away).
    void ForgetTouchable(const ITouchable* touchable);
    // Forgets every finger, object and gesture in progress (the game restarts or is released).
    void ResetTouches();

    // ---- Mode texts ----
    // "DAILY_CHALLENGE" for a daily challenge, else the mode's name.
    std::string ModeString() const;
    // The text key of a playable mode's display name (mode + 4016); -1 for any other value.
    static int GameModeString(GameMode mode);

    // ---- Scenario (GameScenario.cpp) ----
    bool HasScenario() const { return scenarioState.scenario != nullptr; }
    Scenario* GetScenario() const { return scenarioState.scenario.get(); }
    // Undoes what scenario events may have switched: automatic spawning and zoom on, overcrowding on, and the
    // HUD's back button, clock, upgrade panel handle, lines and assets visible.
    void ResetScenario();
    // Carries out one scenario event; `eventTime` is the clock time at which the previous event completed.
    // True when the event is complete, false while a WAIT's conditions do not all hold.
    bool RunEvent(const ScenarioEvent& event, float eventTime);
    // False after game over, in an exhibition build and while the scenario has events remaining.
    bool CanArchive() const;
    // Upgrades a scenario forces on the next upgrade offer, in order; nothing when none.
    const std::optional<std::vector<AssetType>>& ForcedAssets() const { return scenarioState.forcedUpgrades; }
    void SetForcedAssets(std::optional<std::vector<AssetType>> value) {
        scenarioState.forcedUpgrades = std::move(value);
    }
    // The city and scenario that the next restart switches to (set by a scenario); nothing when none.
    const std::optional<std::string>& NextMapId() const { return scenarioState.nextMapId; }
    void SetNextMapId(std::optional<std::string> value) { scenarioState.nextMapId = std::move(value); }
    const std::optional<std::string>& NextScenarioId() const { return scenarioState.nextScenarioId; }
    // The in-game interface that scenario events reach; not owned, null for none (see IGameInterface).
    // The HUD's by default (see IGameHud::Interface).
    IGameInterface* Interface() const { return scenarioState.gameInterface; }
    void SetInterface(IGameInterface* value) { scenarioState.gameInterface = value; }
    // The game's own tip system, made when the game is built through the factory the interface installs
    // (GameTips::InstallFactory); null without one. The scenario's tip events go to it, or, while the game has
    // none, to the installed interface.
    IGameTips* Tips() const override { return tips.get(); }

    // ---- HUD (GameHud.cpp) ----
    // The game's heads-up display, made with the game by the installed factory; null when none is installed.
    IGameHud* Hud() const { return hud.get(); }

    // ---- Weekly upgrade offer ----
    // The upgrade offer screen's count of the kind taken since it opened; 0 while another screen is current.
    int ChosenOnOpenOffer(AssetType type) const;
    // The award state of a saved game: pending awards open the upgrade offer again on the next pulse, over the
    // archive's totals (which leave out what was taken on an offer left open).
    void RestoreAwards(int nextMilestoneIndex, int pendingAwards, int lastWeekProcessed) {
        nextMilestone = nextMilestoneIndex;
        pendingAssetCount = pendingAwards;
        lastWeekAwardsProcessed = lastWeekProcessed;
    }

    // ---- Line editing ----
    // The game's line-drawing gesture (haptics on). The application installs it as the line editor
    // (LineEditing::Install) while the game is played.
    LineBuilder& GetLineBuilder() { return *lineBuilder; }
    // The touch routing hands the finger to the gesture: movement (screen position) and the end of the touch.
    void HandleLineTouchMoved(Vector2 screenPosition);
    bool HandleLineTouchEnded();
    // After a line edit: crossings and end bars of every line that is neither mothballed nor being edited.
    void OnLineEditComplete() override;

    // ---- Rules by mode (ICityGame) ----
    GameMode Mode() const override { return mode; }
    bool IsOver() const override { return isOver; }
    bool IsPaused() const override { return isPaused; }
    const TimeScale& CurrentTimeScale() const override { return time.Scale(); }
    bool IsAudioSynced() const override { return pulseBook.sync.State == AudioSyncState::Synced; }
    bool IsAudioMuted() const override { return isPaused || scheduledScreen == GameScreen::GameOver; }
    bool IsSchedulingAudioEvents() const override { return pulseBook.sync.State != AudioSyncState::WaitForFirstPulse; }
    bool DoStationsOvercrowd() const override;
    bool DoPeepsExpire() const override;
    bool AreSpawnsRestricted() const override;
    bool IsStationCapacityLimited() const override;
    int MaxStationOverflow() const override;
    bool DoCarriagesEmbarkInParallel() const override;
    bool ArePeepsVerbose() const override;
    bool DoesServiceAffectPeepSpawns() const override;
    bool DoesPeepPickupAffectService() const override;
    int MaxLocomotivesPerRoute() const override;
    float StationSpawnPreviewTime() const override;
    bool SpawnNewStations() const override { return IsAutoStationSpawningEnabled; }
    bool DoStationsDoWarnings() const override;
    float PassengerSpawnBoost() const override;
    bool DoesPeepSpawnScale() const override;
    bool CanRemoveTracks() const override;
    bool CanMoveAssets() const override;
    float AdditionalMarginBounds() const;
    bool DoesAllowMovies() const;
    bool IsScoreRolling() const;
    bool AreAwardsBasedOnMilestones() const;
    bool DoesModeShowTextTips() const;
    bool AreAssetsEnabled() const;
    bool AreShortcutsEnabled() const { return AreAssetsEnabled(); }
    bool CanChangeBackground() const { return AreAssetsEnabled(); }
    bool CanContinueInScenicMode() const;
    bool CanRestart() const { return !dailyChallengeState.isDailyChallenge; }
    bool IsPlayableAreaLimited() const override;

    // ---- IAssetGame ----
    bool HasInfiniteAssets() const override;
    IAssetPanel* GetAssetPanel() override { return assetPanel; }
    // The toolbar that shows the inventory; not owned (the HUD holds it), null for none.
    void SetAssetPanel(IAssetPanel* value) { assetPanel = value; }
    // ---- Upgrade drag ----
    // The game's upgrade drag, made by the interface that draws the toolbar; null while there is none (headless
    // games place upgrades through Asset directly).
    IAssetBuilder* GetAssetBuilder() const override { return assetBuilder.get(); }

    // ---- The sandbox's edit mode ----
    // The station editor made with the game (StationEditing::InstallFactory); null without a factory.
    IStationEditor* GetStationEditor() const override { return editMode.stationEditor.get(); }
    // On: the game pauses (remembering whether it was) and the taps go to the station editor. Off: the game
    // resumes unless it was paused before. Both cancel the touches in progress. Only a SANDBOX game turns it on.
    bool IsEditModeActive() const override { return editMode.isEditModeActive; }
    void SetIsEditModeActive(bool value);
    // The 50-unit editing grid over the playable area, shown while the edit mode is on; null outside a SANDBOX
    // game and once the game is over. Cut away around the active stations and over the water (its water mask is
    // drawn when the edit mode first comes on, before the grid fades in).
    CityGrid* EditModeGrid() const { return editMode.editModeGrid.get(); }
    // The edit grid's station circles drawn again around the active stations, shown at once.
    void RegenerateEditModeGridCircles() override;
    void SetAssetBuilder(std::unique_ptr<IAssetBuilder> value);
    bool IsAssetBuilding() const override;
    Vector2 ScreenToCity(Vector2 screenPosition) const override;
    Vector2 LayerToCity(Vector2 screenPosition) const override;
    ICityGame& CityGame() override { return *this; }
    Game& TouchedGame() override { return *this; }
    Veldra::AssetDatabase& Assets() override { return assetDatabase; }
    // ---- The achievement challenge played (GameAchievements.cpp) ----
    // The achievement played as a challenge, or null. Setting it tells the HUD's challenge button.
    const AchievementDefinition* ActiveAchievementModeDefinition() const {
        return achievementState.activeAchievementModeDefinition;
    }
    void SetActiveAchievementModeDefinition(const AchievementDefinition* value);
    // A game started with a challenge: paused, and unpaused unless a limit is already broken (then the message says
    // which). Nothing without a challenge.
    void BeginAchievementChallenge();
    // The game's breach message and state (made with the game).
    AchievementHelperSystem& AchievementHelper() const { return *achievementHelper; }
    // A line drawing or an upgrade drag is in progress.
    bool IsEditingNetwork() const;
    // A stand-in challenge that answers the upgrade drag's questions in place of the game's own (tests); null:
    // the game's own rules, from its active challenge.
    IAchievementChallenge* AchievementChallenge() const { return achievementChallenge.get(); }
    void SetAchievementChallenge(std::unique_ptr<IAchievementChallenge> value);
    // Before a drop: false, with the message shown at the drop, when the upgrade would break the active
    // challenge's carriage or locomotive limit. `parentId`: the target line's index for a locomotive, the target
    // train's id for a carriage.
    bool CurrentAchievementPassesIfAssetAdded(AssetType type, int parentId, Vector2 dropPosition);
    bool AchievementPassesIfAssetAdded(const AchievementDefinition* achievement, AssetType type, int parentId,
                                       Vector2 dropPosition);
    // A train moved with `carriages` carriages onto `line`.
    bool CurrentAchievementPassesIfCarriagesAddedToLine(const Line& line, int carriages, Vector2 dropPosition);
    // The tip system hears of an applied upgrade; `isNewAsset`: it came from the stock, not from a moved railcar.
    void HandleAssetApplied(bool isNewAsset);
    // After every drop, applied or not.
    void OnAssetApplied(AssetType type);
    // Pauses the game (the clock's pause control) and shows the breach message after the helper's delay.
    // `lineButton`: the upgrade-panel line button pointed at (-1: none); `duration` -1: until hidden.
    void HandleAchievementModeTip(Vector2 anchorPosition, StringId messageStringId, bool hollowTip, int lineButton,
                                  IMessageAnchor* optionalMessageAnchor, float duration);

    // ---- Achievements earned in play (GameAchievements.cpp) ----
    enum class AchievementFailureReason { Mode = 0, Score = 1, Day = 2, Restriction = 3, Unknown = 4 };
    struct AchievementFailureDetails {
        AchievementFailureReason failureReason = AchievementFailureReason::Unknown;
        const AchievementRestrictionDefinition* specificRestriction = nullptr;
    };
    // Tests every achievement of `type` for this game's city (its goal, then each limit against the recorded
    // lowest and highest counts) and completes those that pass in the profile. Only Score and Day achievements
    // have a goal a game can test; no other kind is ever awarded here. With `achievementToCheck`, the result is
    // whether that one was awarded and `failureDetails` (if given) says why not; without, whether any was.
    bool CheckAchievementsAndGetFailureReason(AchievementType type, const AchievementDefinition* achievementToCheck,
                                              AchievementFailureDetails* failureDetails, bool recordFailure);
    // False only when one of its limits is already broken in this game (a goal not yet reached still counts).
    bool CheckIfAchievementCanBeCompleted(const AchievementDefinition& achievement);
    // True once the challenge was earned in this game, else whether the check awards it now.
    bool CheckIfAchievementWasCompletedThisGame(const AchievementDefinition& achievement);
    // Counts the network's measure of one restriction kind and records its lowest and highest values (nothing
    // while paused); with an achievement (null: the active challenge) that has a limit of that kind, also tests
    // its first such limit live. True: that limit holds (or there is none).
    bool CountRestriction(RestrictionType typeToCount, const AchievementDefinition* achievementToTestAgainst = nullptr,
                          bool showTipsOnFailure = true);
    // All seven counts, always all of them; true when any limit is broken.
    bool HasBreachedTrackedAchievementRestriction(const AchievementDefinition* achievementToTestAgainst,
                                                  bool showTipsOnFailure);
    // The first limit of that kind of the achievement (null: the active challenge), or null.
    const AchievementRestrictionDefinition* GetRestrictionDefinitionMatchingType(
        RestrictionType typeToCount, const AchievementDefinition* achievementToTestAgainst) const;
    // The seven counters. `extraCarriageTrainId` / `extraLocomotiveLineId`: a carriage about to join that train, a
    // train about to join the line with that index (-1: none); `messagePositionOverride`: where a drop happens.
    bool CountCarriages(const AchievementRestrictionDefinition* restriction, int extraCarriageTrainId,
                        bool showTipsOnFailure, std::optional<Vector2> messagePositionOverride = std::nullopt);
    bool CountLocomotives(const AchievementRestrictionDefinition* restriction, int extraLocomotiveLineId,
                          bool showTipsOnFailure, std::optional<Vector2> messagePositionOverride = std::nullopt);
    bool CountCrossings(const AchievementRestrictionDefinition* restriction, bool showTipsOnFailure);
    bool CountHubs(const AchievementRestrictionDefinition* restriction, bool showTipsOnFailure);
    bool CountLines(const AchievementRestrictionDefinition* restriction, bool showTipsOnFailure);
    bool CountLoops(const AchievementRestrictionDefinition* restriction, bool showTipsOnFailure);
    bool CountStations(const AchievementRestrictionDefinition* restriction, bool showTipsOnFailure);
    // Records one value of a measure unless the game is paused.
    void RecordRestrictedAsset(RestrictionType type, RestrictionScope scope, int value);

    // ---- Handlers (ICityGame) ----
    void IncreaseScore() override;
    void HandleStationOverflowStart(Station& station) override;
    void HandleStationOverflowEnd(Station&) override {}
    // The toolbar hears of each (its line buttons light up and go grey).
    void HandleLineOpened(Line& line) override;
    void HandleLineClosed(Line& line) override;
    void HandleLineMothballed(Line& line) override;
    // The tip system shows each kind of error's tip once.
    void HandleLinkErrorAdded(LinkError& error) override;
    void SetAssetAlert(AssetType type, bool isAlerting) override {
        if (assetPanel) {
            assetPanel->SetAssetAlert(type, isAlerting);
        }
    }
    void HandleLinkStateChanged(Link& link, LinkState state) override;

    // ---- Saved-game state (GameResume.cpp) ----
    // Unix seconds at which the daily challenge played expires; -1 for any other game.
    std::int64_t DailyChallengeExpiry() const { return dailyChallengeState.dailyChallengeExpiry; }
    bool IsFirstDailyChallengeAttempt() const { return dailyChallengeState.isFirstDailyChallengeAttempt; }
    using RestrictedAssetTable = AchievementPlayState::RestrictedAssetTable;
    const RestrictedAssetTable& RestrictedAssetMinimum() const { return achievementState.restrictedAssetMinimum; }
    const RestrictedAssetTable& RestrictedAssetMaximum() const { return achievementState.restrictedAssetMaximum; }

private:
    // The scenario's tip events: to the game's tips, else to the interface.
    void TipsReset();
    void TipsSetTimer(TipTimer timer, float seconds);
    void TipsRestartTimer(TipTimer timer);
    void TipsPulseAsset(AssetType type);
    // The tips of the first point of the game, by mode.
    void ShowFirstPointTips();
    enum class HudTouchPhase { Moved, Ended, Canceled };
    void CreateHud();
    void CreateStationEditor();
    void LeaveEditModeOnResume();
    void CancelEditTouches();
    void CreateEditModeGrid();
    void ReleaseEditModeGrid();
    void ReleaseHud();
    // The frame's speed keys (Space, Right and Left arrow), when the game takes keys.
    void UpdateHudKeys();
    // A new touch offered to the HUD before the city; true when the HUD took it (its finger is then the HUD's).
    bool OfferTouchToHud(const FTouch& touch);
    // The rest of a touch the HUD took; false for any other finger.
    bool RouteTouchToHud(const FTouch& touch, HudTouchPhase phase);
    // The game-over screen has opened: the saved game is cleared and the game is over (its clock stops).
    void EndLostGame();
    // Sandbox only: no automatic zoom-out (the player zooms between the end and the start zoom) and no station
    // that is still to open. Other modes return at once.
    void PrepareMode(bool changeCityZoom);
    // Sandbox only: one of every line the city allows, an interchange and each unlockable upgrade, never used up.
    void RegisterModeAssets();
    // Resuming, in order: the zoom schedule, then the score and statistics.
    void RestoreZoom(const GameArchive& archive);
    void AttachCity();
    void SetUpZoom();
    void ConsumePulses(int& count, double& lastTime, int& lastStep);
    void CorrectDrift(int pulses);
    // The hourly step: weekly awards, game over and the upgrade screen, then the city's audio.
    void ScheduleAudioEvents(const TimeInterval& interval);
    void ScheduleHubEvent(AudioEventType type, float duration = -1.0f);
    // A frame of the replay now, where the mode allows replays.
    void RecordMovieFrame();
    // Once per frame; the platform hears of a change of the score shown only.
    void UpdateRichPresence();
    void ForEachScreen(void (IGameScreen::*handler)());
    // A new game: the daily challenge's board, expiry and first attempt from the installed challenge.
    void TakeDailyChallenge();
    // The frame's sigil step: the sigil screen once per game, in the city that hides one.
    void CheckSigil();
    // Scenario (GameScenario.cpp): the WAIT conditions, and the switch to the next map on a restart.
    bool AreWaitConditionsMet(const ScenarioEvent& event, float eventTime);
    // The events that only reach the in-game interface (the HUD's parts shown, the score's place, analytics) and
    // the tips; false for any other event, which it leaves alone.
    bool RunInterfaceEvent(const ScenarioEvent& event);
    int ConnectedStationCount() const;
    int ActiveLineCount() const;
    int CrossingsOnActiveLinks() const;
    void SwitchToNextMap();

    IGameMusic& hub;
    TimeInterval time;
    std::unique_ptr<City> city;
    DeveloperModes developerModes{*this};
    std::unique_ptr<CityView> view;
    GameMode mode;
    GameMode originalMode;
    GameDailyChallenge dailyChallengeState;
    std::unique_ptr<Randomator> ownRandomator;
    Randomator* randomator = nullptr; // the given one or ownRandomator
    int day = 0;
    int week = 0;
    Veldra::AssetDatabase assetDatabase;
    SpawnController spawnController{*this};
    bool isAutoPassengerSpawningEnabled = true;
    std::array<std::unique_ptr<IGameScreen>, ScreenCount> screens;
    GameScreen currentScreen = GameScreen::None;
    GameScreen scheduledScreen = GameScreen::None;
    int lastHourScheduled = -1;
    int pendingAssetCount = 0;
    int lastWeekAwardsProcessed = -1;
    // The camera and its gesture in progress (GameCamera.cpp), and the automatic zoom-out.
    GameCamera camera;
    ZoomSchedule zoomSchedule;
    // Gestures are timed by the engine's real time since start-up (seconds).
    double GestureNow() const;
    // The edge-scroll step of a finger move while drawing or dragging (`position` without the touch offset).
    void DetectEdgeScroll(Vector2 position);
    void StopEdgeScroll();
    // Touch routing state (GameTouch.cpp).
    static constexpr int MaxFollowedFingers = TouchRouting::MaxFollowedFingers;
    TouchRouting touchRouting;
    // The frame's part of the touch routing: the double-tap timer, and the end of a gesture whose finger is no
    // longer held.
    void UpdateTouches(const TimeInterval& interval);
    // The line builder as the routing drives it (Game.cpp, where the builder's header is known).
    ILineEditor& LineEditorOfGame();
    // The end of the touch the smart-touch layer hands on; `position` null when every finger is ended at once.
    void EndTouch(const Vector2* position);
    // On the city's clock; declared after the city, so it goes first.
    std::unique_ptr<ScoreController> scoreController;
    int nextMilestone = 0; // index of the next ZEN milestone
    GameStatistics statistics;
    int trackedDaysCount = 0; // days recorded in the statistics
    bool isOver = false;
    Station* overcrowdedStation = nullptr; // a station of the city, or null
    bool isLocked = false;
    bool isPaused = false;
    // The pulses heard and not yet taken, the drift correction and the clock's sync.
    PulseBook pulseBook;
    float totalTime = 0.0f;
    ScopedConnection pulseConnection;
    // Refers to the city's lines; declared after the city, so it goes first.
    std::unique_ptr<LineBuilder> lineBuilder;
    std::unique_ptr<IAssetBuilder> assetBuilder;
    std::unique_ptr<IAchievementChallenge> achievementChallenge;
    // Made with the game, whichever way it is made.
    std::unique_ptr<AchievementHelperSystem> achievementHelper = std::make_unique<AchievementHelperSystem>(*this);
    // The sandbox's edit mode (GameEditMode.cpp).
    SandboxEditMode editMode;
    IAssetPanel* assetPanel = nullptr;
    std::unique_ptr<IGameTips> tips; // made after the line builder; goes first in Release
    std::unique_ptr<::Movie> movie;  // never null once constructed
    int presenceScore = -1;
    GameMode presenceMode = GameMode::FAQ;
    bool released = false;
    // The scenario played and what its events set (GameScenario.cpp).
    ScenarioState scenarioState;
    // Declared after the city, which it shows, so it goes first.
    std::unique_ptr<IGameHud> hud;

    // ---- Saved-game state ----
    bool shownSigil = false;
    // The sigil check's links found, kept between frames so that the check allocates nothing.
    mutable std::vector<int> sigilLinkIds;
    // The music's harmony and bass line (kept until the city's audio environment exists), written back unchanged.
    int harmonyIndex = 0;
    int bassIndex = 0;
    // The challenge played, the challenges earned and the restriction counts (GameAchievements.cpp).
    AchievementPlayState achievementState;

    static RestrictedAssetTable FreshRestrictedMinimum() { return AchievementPlayState::FreshRestrictedMinimum(); }
};
