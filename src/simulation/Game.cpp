/*
 * Runs one play session over a city: it turns music pulses into frame time, moves the clock, city,
 * screens and HUD, and decides when upgrades are awarded, the game is lost or a save is written.
 * Update is the spine. It syncs the interval to the pulses, lets ScheduleAudioEvents look ahead by
 * the audio latency, and then moves the city. ScheduleAudioEvents records what is due in
 * overcrowdedStation, pendingAssetCount and scheduledScreen, and a later step of Update opens the
 * scheduled screen on a pulse. The constructor and Restart go through similar steps in a similar
 * order, so a change to one has to be checked against the other.
 */
#include "simulation/Game.h"

#include "simulation/common/IGameTips.h"

#include "base/BuildFlags.h"
#include "base/Constants.h"
#include "base/Debug.h"
#include "cityview/AppServices.h"
#include "cityview/CityGrid.h"
#include "content/AchievementDatabase.h"
#include "content/CityDefinition.h"
#include "engine/Engine.h"
#include "platform/Platform.h"
#include "save/GameArchive.h"
#include "save/Profile.h"
#include "simulation/City.h"
#include "simulation/CityObstacleMask.h"
#include "simulation/CityRunningState.h"
#include "simulation/CityView.h"
#include "simulation/GameScores.h"
#include "simulation/IGameMusic.h"
#include "simulation/Movie.h"
#include "simulation/Peep.h"
#include "simulation/Randomator.h"
#include "simulation/Scenario.h"
#include "simulation/Station.h"
#include "simulation/common/SimulationAudio.h"
#include "simulation/network/Line.h"
#include "simulation/network/LineBuilder.h"
#include "text/StringId.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr int HoursPerDay = 24;
constexpr int HoursPerWeek = 24 * 7;

// Without a platform instance the request is dropped, so a headless game can pause and resume too.
void SetIdleTimerDisabled(bool value) {
    if (Platform::HasInstance()) {
        Platform::Instance().SetIsIdleTimerDisabled(value);
    }
}

} // namespace

Game::Game(GameMode gameMode, std::unique_ptr<City> gameCity, Randomator* givenRandomator, bool dailyChallenge)
    : Game(gameMode, std::move(gameCity), givenRandomator, dailyChallenge, GameMusic::Default()) {}

Game::Game(GameMode gameMode, std::unique_ptr<City> gameCity, Randomator* givenRandomator, bool dailyChallenge,
           IGameMusic& audioHub)
    : Game(gameMode, nullptr, std::move(gameCity), givenRandomator, dailyChallenge, audioHub) {}

// The other two constructors end here. The randomator and the city's view are set up before the
// line builder and the tips, which are handed this game, and the pulses are connected only after
// the screens are built.
Game::Game(GameMode gameMode, std::unique_ptr<Scenario> gameScenario, std::unique_ptr<City> gameCity,
           Randomator* givenRandomator, bool dailyChallenge, IGameMusic& audioHub)
    : hub(audioHub), city(std::move(gameCity)), mode(gameMode), originalMode(gameMode),
      dailyChallengeState(dailyChallenge), assetDatabase(*this), pulseBook(audioHub) {
    // The members are already built at this point, but the city has not been used yet. If this
    // throws, the destructor does not run, so Release is never called on a game without a city.
    if (!city) {
        throw std::invalid_argument("Game: a game needs a city.");
    }
    pulseBook.pulseTimes.reserve(MaxQueuedPulses);
    pulseBook.pulseSteps.reserve(MaxQueuedPulses);
    AchievementDatabase::Instance().ClearLoggedFailures();
    TakeDailyChallenge();
    // A randomator passed in stays the caller's and must outlive the game. Otherwise the game owns
    // one, and the rest of the code uses the same raw pointer in both cases.
    if (givenRandomator) {
        randomator = givenRandomator;
    } else {
        ownRandomator = std::make_unique<Randomator>();
        randomator = ownRandomator.get();
    }

    AttachCity();
    lineBuilder = std::make_unique<LineBuilder>(*this);
    CreateStationEditor();
    tips = GameTips::Create(*this);
    movie = std::make_unique<::Movie>(city->Definition());
    city->RegisterAssets(nullptr);
    city->StartAudio(nullptr, false);
    CreateHud();
    RegisterModeAssets();

    // The opening events act before the city starts (they may switch off its automatic zoom and spawning).
    scenarioState.scenario = std::move(gameScenario);
    if (scenarioState.scenario) {
        scenarioState.scenario->Update(*this);
    }
    SetUpZoom();
    city->Start(true);
    if (mode == GameMode::FAQ) {
        assetDatabase.AddAsset(AssetType::Crossing, 5);
        if (hud) {
            hud->SetClockForcedHidden(true);
            hud->Hide(false);
        }
    } else if (hud) {
        hud->UpdateTransform();
    }

    // The trackers start at the clock's present hour, day and week, so that Update and
    // ScheduleAudioEvents react only to what comes after the start.
    const Clock& clock = city->Clock();
    lastHourScheduled = static_cast<int>(clock.GetAbsoluteHour(0.0f));
    day = clock.Day();
    week = clock.Week();
    scoreController = std::make_unique<ScoreController>(clock);
    RecordStatistics();

    BuildScreens();
    pulseConnection = hub.Pulses().Connect([this](double t, int step, int count) { OnPulse(t, step, count); });
    // The hour of the day to the nearest integer, halves to even (the default rounding mode).
    pulseBook.nextPulseHour = static_cast<int>(std::nearbyint(clock.Hour()));

    PrepareMode(true);
    if (city->StationCount() > 0) {
        RecordMovieFrame();
    }
}

// Release may already have run, for instance on the way to the menu; its flag makes this second
// call do nothing.
Game::~Game() {
    Release();
}

void Game::AttachCity() {
    city->SetGame(this);
    view = std::make_unique<CityView>(*city, this, CityViewScreen::Current());
    camera.zoom.SetRawValue(1.0f);
    touchRouting.touches.reserve(MaxFollowedFingers);
}

void Game::SetUpZoom() {
    // With the automatic zoom off the schedule is marked as finished and the camera's limits are
    // left alone. An opening scenario event can have caused this, which is why the scenario is
    // updated before this method is called.
    if (!IsAutoZoomEnabled) {
        zoomSchedule.reachedEndZoom = true;
        return;
    }
    const CityDefinition& definition = city->Definition();
    zoomSchedule.reachedEndZoom = false;
    // The minimum must be set before BeginZoom, which takes the camera's minimum as the zoom to
    // start from.
    camera.zoom.SetMin(definition.StartZoom());
    camera.zoom.SetRawValue(camera.zoom.Min());
    camera.zoom.SetMax(definition.MaxZoom());
    // Duration and delay are given in days.
    BeginZoom(definition.EndZoom(), static_cast<float>(definition.ZoomDuration()) * Constants::DAY_LENGTH,
              static_cast<float>(definition.ZoomDelay()) * Constants::DAY_LENGTH, definition.EarlyZoomCoefficient(),
              definition.LateZoomCoefficient());
}

// Gives the sandbox its whole stock at once: a line for each one the city defines, the
// interchange, and every unlockable upgrade of every group. Restart calls it again after the asset
// database has been reset, so the stock is not doubled.
void Game::RegisterModeAssets() {
    if (mode != GameMode::SANDBOX) {
        return;
    }
    const CityDefinition& definition = city->Definition();
    for (int i = 0; i < definition.LineCount(); ++i) {
        assetDatabase.AddAsset(AssetType::Line, false);
    }
    assetDatabase.AddAsset(AssetType::Interchange, true);
    for (int group = 0; group < CityDefinition::UpgradeGroupCount; ++group) {
        for (int i = 0; i < definition.GetUnlockableUpgradeCount(group); ++i) {
            assetDatabase.AddAsset(definition.GetUnlockableUpgrade(group, i).Type(), true);
        }
    }
}

void Game::PrepareSandbox() {
    RegisterModeAssets();
    PrepareMode(false);
}

void Game::ScheduleContinueEvent() {
    ScheduleHubEvent(AudioEventType::GameContinue, 0.5f);
}

// Takes the session apart once. The flag is set first, so a nested or repeated call returns at
// once. Whatever refers to the city's stations, lines or layers (tips, touches, drags, editor,
// grid) is let go before the city itself is released; in the other order these would be left
// holding released objects.
void Game::Release() {
    if (released) {
        return;
    }
    released = true;
    developerModes.HandleGameReleased();
    // The tips hold the city's stations, links and layers.
    tips.reset();
    SetIsTouchTarget(false);
    ResetTouches();
    if (lineBuilder && lineBuilder->IsBuilding()) {
        lineBuilder->HandleTouchCanceled();
    }
    if (assetBuilder) {
        assetBuilder->HandleTouchCanceled();
    }
    // Its menus and marker, and the editing grid, stand on the city's layers.
    editMode.stationEditor.reset();
    ReleaseEditModeGrid();
    // From here on no further pulse is queued for a game whose city is about to go.
    pulseConnection.Disconnect();
    if (city) {
        city->Release();
    }
    if (movie) {
        movie->Release();
    }
    for (auto& screen : screens) {
        if (screen) {
            screen->Release();
        }
    }
    ReleaseHud();
}

void Game::LateUpdate() {
    if (hud) {
        hud->LateUpdate();
    }
    // The dragged upgrade's icon follows the finger.
    if (assetBuilder) {
        assetBuilder->LateUpdate();
    }
}

// Returns the same Game object to its opening state. Drags, touches and pointers into the city are
// dropped first, then the city is restarted, and only then are the trackers read from its clock
// again.
void Game::Restart() {
    SetMode(originalMode);
    // Pulses still in the queue belong to the run that is ending; left there, they would be
    // counted as hours of the new one.
    pulseBook.pulseTimes.clear();
    pulseBook.pulseSteps.clear();
    pulseBook.audioTimeScale = 1.0f;
    pulseBook.sync.Reset(AudioSyncState::StartClock);
    pulseBook.scheduledTimeScale = &TimeScale::Single;
    hub.SetScheduledPulseTimeScale(TimeScale::Single);
    // Points at a station of the old run, so it is cleared before the city restarts. While it is
    // set, ScheduleAudioEvents does not look for another overcrowded station.
    overcrowdedStation = nullptr;
    if (scenarioState.nextMapId) {
        SwitchToNextMap();
    }
    ForEachScreen(&IGameScreen::HandleGameRestarted);
    if (lineBuilder->IsBuilding()) {
        lineBuilder->HandleTouchCanceled();
    }
    if (assetBuilder) {
        assetBuilder->HandleTouchCanceled();
    }
    // The stations and lines touched so far go with the restart.
    ResetTouches();

    city->Restart();
    view->SetOffset(Vector2());
    // The stock is emptied before the city and the mode register their assets again; the reverse
    // order would wipe what they had just added.
    assetDatabase.Reset();
    city->RegisterAssets(nullptr);
    RegisterModeAssets();
    SetUpZoom();
    CanStationsOvercrowd = true;
    scenarioState.forcedUpgrades.reset();
    // The scenario is rewound and updated before the city starts, as in the constructor, so that
    // its opening events run again ahead of the first spawn.
    if (scenarioState.scenario) {
        scenarioState.scenario->Restart();
        scenarioState.scenario->Update(*this);
    }
    city->Start(true);
    if (hud) {
        hud->Restart();
        hud->UpdateTransform();
    }
    if (tips) {
        tips->Reset();
    }
    totalTime = 0.0f;
    const Clock& clock = city->Clock();
    lastHourScheduled = static_cast<int>(clock.GetAbsoluteHour(0.0f));
    day = clock.Day();
    week = clock.Week();
    pendingAssetCount = 0;
    lastWeekAwardsProcessed = 0;
    scoreController->Reset();
    // Must come after SetMode above, which sets the milestone from the old clock's week when the
    // game returns to ZEN.
    nextMilestone = 0;
    isOver = false;
    statistics.Reset();
    trackedDaysCount = 0;
    RecordStatistics();
    achievementState.restrictedAssetMinimum = FreshRestrictedMinimum();
    achievementState.restrictedAssetMaximum = RestrictedAssetTable{};
    achievementState.achievementsAccomplishedThisGame.clear();
    achievementHelper->HideAchievement(true);
    PrepareMode(true);
    // One more than in the constructor: with the clock at 05:00 the next pulse is booked here as
    // hour 6, there as hour 5.
    pulseBook.nextPulseHour = static_cast<int>(std::nearbyint(clock.Hour())) + 1;
    movie->Reset(city->Definition());
    if (city->StationCount() > 0) {
        RecordMovieFrame();
    }
    ScheduleHubEvent(AudioEventType::GameRestart);
}

void Game::RecordMovieFrame() {
    if (DoesAllowMovies()) {
        movie->AddFrame(*city, city->Clock().Time());
    }
}

// ---- Frame ----

void Game::OnPulse(double pulseTime, int, int pulseCount) {
    // A pulse is only queued here. Update takes it out once the hub's audio time has reached it,
    // so game state changes in the frame and not in the callback.
    pulseBook.Queue(pulseTime, pulseCount);
}

void Game::ConsumePulses(int& count, double& lastTime, int& lastStep) {
    pulseBook.TakeDue(hub.DspTime(), count, lastTime, lastStep);
}

void Game::Update(float deltaTime) {
    // The state is remembered before SyncTime, which may change it, so that the end of the wait is
    // noticed in exactly one frame and the audio is resumed once. A time of -1 tells SyncTime that
    // no pulse is recorded.
    const AudioSyncState before = pulseBook.sync.State;
    pulseBook.sync.SyncTime(deltaTime, pulseBook.pulseTimes.empty() ? -1.0 : pulseBook.pulseTimes.back(), city->Clock(),
                            time);
    if (before == AudioSyncState::WaitForFirstPulse && pulseBook.sync.State != AudioSyncState::WaitForFirstPulse) {
        ResumeAudio();
    }
    if (!time.IsPaused()) {
        totalTime += time.UnsyncedDelta();
    }

    int pulses = 0;
    double lastPulseTime = 0.0;
    int lastPulseStep = 0;
    ConsumePulses(pulses, lastPulseTime, lastPulseStep);
    // Several pulses falling due in one frame, after a slow frame for example, reach the city as a
    // single call; CorrectDrift adds the surplus to the hour count.
    if (pulses >= 1) {
        city->Pulse(time);
        // A new speed is taken over only on a pulse and only once the hub is really playing at the
        // scheduled scale; until then the game stays at the old speed together with the music.
        if (&time.Scale() != pulseBook.scheduledTimeScale &&
            pulseBook.scheduledTimeScale == &hub.ActivePulseTimeScale()) {
            // The frame is split at the pulse: the part after it runs at the new speed.
            const float after = static_cast<float>(hub.DspTime() - lastPulseTime);
            const float oldScale = time.Scale().Scale();
            const float newScale = pulseBook.scheduledTimeScale->Scale();
            // The result is expressed in the new scale, since SetScale follows. With a delta of
            // 0.020, 0.005 of it after the pulse, and a change from scale 1 to 2: (1 x 0.015 + 2 x
            // 0.005) / 2 = 0.0125, which at scale 2 is 0.025 scaled seconds. The max covers a
            // pulse that is older than the frame is long.
            time.SetDelta((oldScale * std::max(0.0f, time.Delta() - after) + newScale * after) / newScale);
            time.SetScale(*pulseBook.scheduledTimeScale);
        }
        // The city is told the clock time the pulse stands for, which may differ a little from
        // what the clock shows. CorrectDrift runs afterwards because it moves nextPulseHour on.
        city->OnPulse(static_cast<float>(pulseBook.nextPulseHour) * Constants::HOUR_LENGTH, lastPulseStep);
        if ((pulseBook.sync.State == AudioSyncState::Scale || pulseBook.sync.State == AudioSyncState::Synced) &&
            !isPaused) {
            CorrectDrift(pulses);
        }
    }
    // Applied in every frame and not only on a pulse, so the clock closes a drift gradually until
    // CorrectDrift chooses another factor.
    time.SetDelta(time.Delta() * pulseBook.audioTimeScale);

    if (pulseBook.sync.State != AudioSyncState::WaitForFirstPulse) {
        ScheduleAudioEvents(time);
    }
    if (scenarioState.scenario) {
        scenarioState.scenario->Update(*this);
    }
    for (auto& screen : screens) {
        if (screen) {
            screen->Update(time);
        }
    }
    UpdateTouches(time);
    lineBuilder->Update(time);
    if (editMode.stationEditor) {
        editMode.stationEditor->Update(time.UnsyncedDelta());
    }
    city->Update(time);
    UpdateHudKeys();

    const Clock& clock = city->Clock();
    // If the clock jumps over several days at once, this still records one movie frame and checks
    // the achievements once.
    if (clock.Day() > day) {
        day = clock.Day();
        RecordMovieFrame();
        CheckAchievementsAndGetFailureReason(AchievementType::Day, nullptr, nullptr, true);
    }
    // While the game is locked the week tracker stands still; it catches up in the first frame
    // after unlocking.
    if (clock.Week() > week && !isLocked) {
        week = clock.Week();
    }
    // Unlike the day check above, this goes day by day: a jump of four days makes four entries.
    // The first takes what the city has gathered, as RecordStatistics ends by resetting the city's
    // statistics.
    while (trackedDaysCount < clock.Day()) {
        ++trackedDaysCount;
        statistics.NextDay();
        RecordStatistics();
    }
    if (pulses >= 1 && assetPanel) {
        assetPanel->Pulse();
    }
    // A scheduled screen waits for a pulse and for any open screen to close. The slot is emptied
    // before SetScreen, so that a screen scheduled while this one opens is kept.
    if (pulses >= 1 && currentScreen == GameScreen::None && scheduledScreen != GameScreen::None) {
        GameScreen next = scheduledScreen;
        scheduledScreen = GameScreen::None;
        SetScreen(next);
        if (next == GameScreen::GameOver) {
            EndLostGame();
        }
    }

    UpdateCamera(time);
    scoreController->Update();
    if (tips) {
        tips->Update(time, isOver);
    }
    if (mode == GameMode::ZEN) {
        if (hud) {
            hud->SetZenScore(scoreController->RollingScore(), NextMilestone(), PreviousMilestone());
        }
        // One frame can pass more than one milestone, and each adds its own award. The loop ends
        // because ReachMilestone moves the threshold up, so it depends on ZenMilestone growing
        // with its index.
        while (scoreController->DiscreteRollingScore() >= NextMilestone()) {
            ReachMilestone();
        }
    }
    if (mode != GameMode::FAQ) {
        UpdateRichPresence();
        if (hud) {
            hud->Update(time);
        }
        achievementHelper->Update(time);
    }
    CheckSigil();
}

// The shown score and mode are stored even when there is no platform; otherwise UpdateRichPresence
// would find a difference and call this again in every frame. A user-made city's own name is sent
// as plain text, any other city by the name of its string id, and the flag tells the two apart.
void Game::SetRichPresence(int shownScore) {
    presenceScore = shownScore;
    presenceMode = mode;
    if (!Platform::HasInstance()) {
        return;
    }
    const CityDefinition& definition = city->Definition();
    if (definition.IsUgc() && definition.CustomName()) {
        Platform::Instance().SetRichPresenceString(definition.CustomName()->Text(), false, ModeString(), shownScore);
    } else {
        Platform::Instance().SetRichPresenceString(std::string(StringIdName(definition.NameId())), true, ModeString(),
                                                   shownScore);
    }
}

void Game::UpdateRichPresence() {
    // The sandbox shows no score; ZEN shows its rolling score raised to the next integer.
    const int shown = mode == GameMode::SANDBOX ? 0
                      : mode == GameMode::ZEN   ? scoreController->DiscreteRollingScore()
                                                : scoreController->Score();
    if (shown != presenceScore || mode != presenceMode) {
        SetRichPresence(shown);
    }
}

// Takes the shortest way round the day from the clock to the pulse, positive when the clock is
// behind. Pulse hour 24 is 0 of the day: against a clock at 23.9 the candidates are -23.9, 0.1 and
// -47.9, so the drift is 0.1. Pulse 23 against 0.1 gives 22.9, 46.9 and -1.1, so the drift is
// -1.1.
float Game::PulseDrift(int pulseHour, float clockHour) {
    // The remainder takes the sign of the pulse hour.
    const float p = static_cast<float>(pulseHour % HoursPerDay);
    const float same = p - clockHour;
    const float nextDay = p + static_cast<float>(HoursPerDay) - clockHour;
    const float previousDay = p - static_cast<float>(HoursPerDay) - clockHour;
    float d = std::fabs(same) < std::fabs(nextDay) ? same : nextDay;
    if (std::fabs(previousDay) < std::fabs(d)) {
        d = previousDay;
    }
    return d;
}

// A clock that is behind (positive drift) runs faster and one that is ahead runs slower. A drift
// of 0.05 hours asks for 1.05, and the clamp keeps large drifts from causing a visible jump in
// speed.
float Game::AudioTimeScaleForDrift(float drift) {
    return std::clamp(1.0f + drift, MinAudioTimeScale, MaxAudioTimeScale);
}

void Game::CorrectDrift(int pulses) {
    // Of three pulses in one frame, two are added here and the third by the increment at the end,
    // so that the drift is measured against the latest pulse.
    if (pulses > 1) {
        pulseBook.nextPulseHour += pulses - 1;
    }
    const float h = city->Clock().Hour();
    const int p = pulseBook.nextPulseHour;
    const float d = PulseDrift(p, h);
    if (std::fabs(d) <= DriftTolerance) {
        pulseBook.audioTimeScale = 1.0f;
    } else if (d > UnpauseDriftLimit && !pulseBook.hasPulsedSinceUnpause) {
        // The first pulse after an unpause finds the clock far behind: it stands for the hour before.
        pulseBook.nextPulseHour = p - 1;
    } else {
        pulseBook.audioTimeScale = AudioTimeScaleForDrift(d);
        Veldra::Debug::Log("Game: audioTimeScale set to {0} (hit pulse {1} at hour {2}).", pulseBook.audioTimeScale,
                           p % HoursPerDay, h);
    }
    pulseBook.hasPulsedSinceUnpause = true;
    pulseBook.nextPulseHour += 1;
}

// Looks ahead of the clock by the audio latency and handles every hour that has come due, one by
// one. Weekly awards, the check for a lost game and the upgrade offer all hang on this hourly
// loop, so they are decided slightly before the clock reaches the hour.
void Game::ScheduleAudioEvents(const TimeInterval& interval) {
    if (interval.IsPaused()) {
        return;
    }
    // The latency is in real time; multiplied by the speed it becomes clock time. At double speed
    // the clock covers twice as much before a sound is heard.
    const float latency = hub.PulseLatency() * interval.Scale().Scale();
    const Clock& clock = city->Clock();
    const int hourDue = static_cast<int>(clock.GetAbsoluteHour(latency));
    // Absolute hours never wrap at midnight, so after a jump in time no hour is left out, and a
    // week's first hour cannot be missed.
    while (lastHourScheduled < hourDue) {
        const int h = ++lastHourScheduled;
        // The toolbar's hourly sounds come first, locked or not.
        if (assetPanel) {
            assetPanel->ScheduleAudioEvents(latency);
        }
        // True only at midnight on the first day of a week: hour 168 gives week 1, day 7 and hour
        // 0. Hour 0 of the game awards nothing, because week 0 is not greater than the initial
        // lastWeekAwardsProcessed. That counter also keeps a week from being awarded twice.
        const int weekIndex = h / HoursPerWeek;
        if (h / HoursPerDay == weekIndex * 7 && h % HoursPerDay == 0 && !clock.IsPaused() &&
            lastWeekAwardsProcessed < weekIndex) {
            // ZEN earns its awards from milestones instead. The week is marked as processed in
            // every mode, so a later change of mode does not pay out weeks already passed.
            if (mode != GameMode::ZEN && mode != GameMode::SANDBOX && mode != GameMode::FAQ) {
                pendingAssetCount += AwardedAssetCount();
            }
            lastWeekAwardsProcessed = weekIndex;
        }
        if (isLocked) {
            // One hour per frame while locked, and no city audio.
            return;
        }
        // Finds the first overcrowded station in slot order and keeps it, which stops further
        // searches until the pointer is cleared. Slots can be empty. In the FAQ mode the station
        // is remembered but the game goes on.
        if (mode != GameMode::ZEN && mode != GameMode::SANDBOX && overcrowdedStation == nullptr) {
            for (int slot = 0; slot < City::MAX_STATION_COUNT; ++slot) {
                Station* station = city->GetSlot(slot);
                if (station && station->HasOvercrowded()) {
                    overcrowdedStation = station;
                    break;
                }
            }
            if (overcrowdedStation && mode != GameMode::FAQ) {
                Veldra::Debug::Log("Station overflow; game over at station {0}", overcrowdedStation->Type());
                overcrowdedStation->SetAreEmbarksAllowed(false);
                // A gesture or a drag in progress ends now, not when the game-over screen opens on the beat.
                if (tips) {
                    tips->HandleGameOver();
                }
                lineBuilder->HandleGameOver();
                if (assetBuilder) {
                    assetBuilder->HandleGameOver();
                }
                ForEachScreen(&IGameScreen::HandleGameOver);
                // Replaces an upgrade offer that was scheduled but not yet opened, and keeps the
                // offer check below from scheduling a new one. The screen itself opens on a pulse
                // in Update.
                scheduledScreen = GameScreen::GameOver;
                RecordMovieFrame();
                SimulationAudioEvent event;
                event.type = AudioEventType::GameOver;
                event.dspTime = city->AudioDspTime();
                event.clockTime = clock.Time();
                event.station = overcrowdedStation;
                event.isInterchange = overcrowdedStation->IsInterchange();
                city->ScheduleAudioEvent(event);
            }
        }
        // An offer nobody could answer is not opened: with no screen in its slot the awards wait in the game. Nor
        // while a line is being drawn or an upgrade dragged.
        if (scheduledScreen == GameScreen::None && pendingAssetCount >= 1 && GetScreen(GameScreen::NewAsset) &&
            !IsAssetBuilding() && !lineBuilder->IsBuilding()) {
            // The pending count is left as it is; scheduling the screen does not use up the award.
            ScheduleHubEvent(AudioEventType::NewAsset);
            scheduledScreen = GameScreen::NewAsset;
        }
    }
    city->ScheduleAudioEvents(latency);
}

void Game::ScheduleHubEvent(AudioEventType type, float duration) {
    SimulationAudioEvent event;
    event.type = type;
    event.dspTime = hub.DspTime();
    event.clock = &city->Clock();
    event.pan = 0.5f;
    event.gain = 1.0f;
    event.duration = duration;
    hub.ScheduleSimulationEvent(event);
}

// ---- State ----

void Game::SetMode(GameMode value) {
    // More than a shortcut: without it, setting the same mode again would restart the patience of
    // every waiting passenger and allow boarding again at a station where it was stopped.
    if (value == mode) {
        return;
    }
    if (mode == GameMode::SANDBOX) {
        // The editing grid and its mode are the sandbox's alone.
        SetIsEditModeActive(false);
        ReleaseEditModeGrid();
    }
    const GameMode previous = mode;
    mode = value;
    if ((previous == GameMode::EXTREME) != (mode == GameMode::EXTREME)) {
        // Whether a loop's end bars may open it follows the mode.
        city->RefreshLoopTerminators();
    }
    if (mode == GameMode::ZEN) {
        // An endless game continued in ZEN owes no milestone for the weeks already played.
        nextMilestone = city->Clock().Week();
    }
    // Boarding resumes everywhere, and the waiting passengers' patience starts again under the new rules.
    const float now = city->Clock().Time();
    for (int i = 0; i < city->StationCount(); ++i) {
        Station* station = city->GetStation(i);
        station->SetAreEmbarksAllowed(true);
        station->RestartPeepPatience(now);
    }
    ForEachScreen(&IGameScreen::HandleGameModeChanged);
    if (hud) {
        hud->HandleGameModeChanged();
    }
}

// Pausing stops the interval at once, while resuming only sets the sync state and leaves the
// restart to SyncTime in the next Update. The music's time scale is settled before the hub is told
// of the change at the end.
void Game::SetIsPaused(bool value) {
    if (value == isPaused) {
        return;
    }
    isPaused = value;
    if (!isPaused && editMode.isEditModeActive) {
        // Resuming leaves the edit mode (its switch on the HUD goes off with it).
        LeaveEditModeOnResume();
    }
    if (isPaused) {
        time.SetIsPaused(true);
        // The clock stands still without losing its lock to the pulse.
        pulseBook.sync.State = AudioSyncState::Synced;
        ForEachScreen(&IGameScreen::HandlePause);
    } else {
        // The last pulse stays recorded, so the clock restarts in phase with the music.
        pulseBook.sync.State = AudioSyncState::ResumeClock;
        // A slow variant is exchanged for the normal scale of the same speed when play resumes.
        // Scales are compared by address, here and elsewhere in the game, so the shared TimeScale
        // objects must be used and never copies.
        const TimeScale& scheduled = hub.ScheduledPulseTimeScale();
        if (&scheduled == &TimeScale::SingleSlow) {
            hub.SetScheduledPulseTimeScale(TimeScale::Single);
        } else if (&scheduled == &TimeScale::DoubleSlow) {
            hub.SetScheduledPulseTimeScale(TimeScale::Double);
        }
        pulseBook.hasPulsedSinceUnpause = false;
        developerModes.HandleGameUnpaused();
        // What was built while paused is counted now.
        for (int type = 0; type < 7; ++type) {
            CountRestriction(static_cast<RestrictionType>(type));
        }
    }
    hub.ScheduleTimeScaleChange(hub.ScheduledPulseTimeScale(), isPaused);
    // The device may go to sleep while the game is paused but not while it is running.
    SetIdleTimerDisabled(!isPaused);
}

// Only books the speed with the pulse book and the hub; the game's own interval changes over in
// Update, on a pulse.
void Game::SetScheduledTimeScale(const TimeScale& value) {
    if (&value == pulseBook.scheduledTimeScale) {
        return;
    }
    pulseBook.scheduledTimeScale = &value;
    hub.SetScheduledPulseTimeScale(value);
}

void Game::SetIsOver(bool value) {
    // Both EndLostGame and OnExitToMenu set this, and a game lost first and left afterwards comes
    // through twice. The early return keeps the score from being submitted a second time.
    if (value == isOver) {
        return;
    }
    isOver = value;
    if (isOver) {
        lineBuilder->HandleGameOver();
        if (assetBuilder) {
            assetBuilder->HandleGameOver();
        }
        if (tips) {
            tips->HandleGameOver();
        }
        ReleaseEditModeGrid();
        SubmitScore();
    } else {
        // A game that goes on after being over needs this cleared, or ScheduleAudioEvents would
        // never look for an overcrowded station again.
        overcrowdedStation = nullptr;
    }
}

void Game::EndLostGame() {
    // What the game-over screen does as it opens, done by the game itself so that a lost game ends whether or
    // not a screen is installed in the slot: the saved game is of a game that is over and goes, and the clock
    // stops (a screen doing the same again changes nothing).
    Profile::Instance().SetLocalSavedGame(nullptr);
    SetIsOver(true);
}

int Game::NextMilestone() const {
    return Constants::ZenMilestone(nextMilestone);
}

// Before the first milestone there is no earlier threshold, so progress is measured from 0.
int Game::PreviousMilestone() const {
    return nextMilestone < 1 ? 0 : Constants::ZenMilestone(nextMilestone - 1);
}

void Game::ReachMilestone() {
    ++nextMilestone;
    pendingAssetCount += AwardedAssetCount();
}

int Game::AwardedAssetCount() const {
    // A user-made city that names its own groups of upgrades awards one offer fewer than it has groups.
    const CityDefinition& definition = city->Definition();
    const auto* custom = definition.IsUgc() ? definition.CustomUpgradeDefinitions() : nullptr;
    if (custom == nullptr || custom->empty()) {
        return 1;
    }
    // Three groups award two offers. A single group would give 0, which the max raises to 1.
    return std::max(1, static_cast<int>(custom->size()) - 1);
}

int Game::PendingLocomotiveCount() const {
    // In ZEN the count is derived from the milestones reached less the vehicles already taken:
    // four milestones, two locomotives and one tram leave one. The other modes use the pending
    // awards, with at least one in a user-made city.
    if (mode == GameMode::ZEN) {
        // Never negative: the starting locomotives of a city count among those taken.
        return std::max(0, nextMilestone - assetDatabase.GetChosenAssets(AssetType::Locomotive) -
                               assetDatabase.GetChosenAssets(AssetType::Shinkansen) -
                               assetDatabase.GetChosenAssets(AssetType::Tram));
    }
    return city->Definition().IsUgc() ? std::max(1, pendingAssetCount) : pendingAssetCount;
}

std::optional<std::string> Game::DumpStatistics() const {
    return statistics.Dump(Engine::Get().GetStorage());
}

// Writes the city's figures into the current statistics entry. Averages are 0 when there were no
// trips or passengers, which avoids a division by zero. A track 100 units long is recorded as 15
// kilometres.
void Game::RecordStatistics() {
    City& c = *city;
    const int newTrips = c.NewTripCount();
    statistics.SetStatistic(Statistic::TRIPS, static_cast<float>(newTrips));
    statistics.SetStatistic(Statistic::TOTAL_TRIPS, static_cast<float>(c.TripCount()));
    statistics.SetStatistic(Statistic::IMPATIENT_PASSENGERS, static_cast<float>(c.ImpatientPeepCount()));
    statistics.SetStatistic(Statistic::TOTAL_PASSENGERS, static_cast<float>(c.MaxPeepCount()));
    statistics.SetStatistic(Statistic::TOTAL_STATIONS, static_cast<float>(c.StationCount()));
    // World units to the kilometres the statistics screen shows.
    constexpr float Kilometres = 0.15f;
    statistics.SetStatistic(Statistic::TRACK_LENGTH, c.TrackLength() * Kilometres);
    statistics.SetStatistic(Statistic::TOTAL_CAPACITY, static_cast<float>(c.TotalCapacity()));
    statistics.SetStatistic(Statistic::USED_CAPACITY, c.PassengersInTransit());
    statistics.SetStatistic(Statistic::AVERAGE_TRIP_DISTANCE,
                            newTrips > 0 ? c.TotalDistanceTravelled() / static_cast<float>(newTrips) * Kilometres
                                         : 0.0f);
    statistics.SetStatistic(Statistic::AVERAGE_NUM_TRANSFERS,
                            newTrips > 0 ? static_cast<float>(c.TotalNumTransfers()) / static_cast<float>(newTrips)
                                         : 0.0f);
    statistics.SetStatistic(Statistic::AVERAGE_WAITING_TIME,
                            c.MaxPeepCount() > 0 ? c.TotalWaitingTime() / static_cast<float>(c.MaxPeepCount()) : 0.0f);
    // Must stay last: the figures above are read from the city, and this starts its next counting
    // period.
    c.ResetStatistics();
}

// Clears all pending awards at once, however many there were, and moves every station's expiry
// back so that the new week opens with some relief.
void Game::StartWeek() {
    pendingAssetCount = 0;
    for (int i = 0; i < city->StationCount(); ++i) {
        city->GetStation(i)->ExtendExpiryTime(5.0f);
    }
}

// Leaves for the menu in a fixed order: unfinished drags are undone, the game is saved, it is
// marked as over (which submits the score), and the application is asked for the menu last, since
// that call may release this game.
void Game::OnExitToMenu() {
    // A drag holds a moved railcar as a ghost: it goes back before the game is written.
    if (assetBuilder) {
        assetBuilder->HandleTouchCanceled();
    }
    // A station placed by the editor and still waiting for its shape is not written with the game.
    if (editMode.stationEditor) {
        editMode.stationEditor->HandleTouchCanceled();
    }
    if (BuildFlags::AreGamesArchivedOnExit && CanArchive()) {
        // CreateArchive can return null; the profile's saved game is then left as it was.
        if (std::unique_ptr<GameArchive> archive = CreateArchive(GameArchiveMotive::PlayerQuit)) {
            Profile::Instance().SetLocalSavedGame(std::move(archive));
        }
    }
    SetIsOver(true);
    if (hud) {
        hud->Hide(false);
    }
    if (IAppServices* app = AppServices::Installed()) {
        // Outside a frame the switch happens at once and releases this game; the application destroys it only at
        // the frame's boundary.
        app->StartMenu(this);
    }
}

// Returns null when the game cannot be saved: a daily challenge with a negative expiry, or a
// scenario that still has events to come, whose progress is not part of the archive. The caller
// owns the result.
std::unique_ptr<GameArchive> Game::CreateArchive(GameArchiveMotive motive) const {
    if ((dailyChallengeState.isDailyChallenge && dailyChallengeState.dailyChallengeExpiry < 0) ||
        (scenarioState.scenario && scenarioState.scenario->AnyEventsRemaining())) {
        return nullptr;
    }
    auto archive = std::make_unique<GameArchive>();
    archive->SetMotive(motive);
    archive->SetMode(mode);
    archive->SetDailyChallengeExpiry(dailyChallengeState.isDailyChallenge ? dailyChallengeState.dailyChallengeExpiry
                                                                          : GameArchive::NoDailyChallenge);
    archive->SetIsFirstDailyChallengeAttempt(dailyChallengeState.isDailyChallenge &&
                                             dailyChallengeState.isFirstDailyChallengeAttempt);
    archive->SetCity(city->CreateArchive());
    archive->SetMovie(movie->CreateArchive());
    archive->SetScore(scoreController->Score());
    archive->SetPeakRollingScore(scoreController->PeakRollingScore());
    archive->SetTimedScores(scoreController->TimedScores());
    archive->SetNextMilestone(nextMilestone);
    archive->SetPendingAssetCount(pendingAssetCount);
    archive->SetLastWeekAwardsProcessed(lastWeekAwardsProcessed);
    archive->SetNextMapId(scenarioState.nextMapId.value_or(""));
    archive->SetReachedEndZoom(zoomSchedule.reachedEndZoom);
    archive->SetZoomStart(zoomSchedule.zoomStart);
    archive->SetZoomEnd(zoomSchedule.zoomEnd);
    archive->SetZoomStartTime(zoomSchedule.zoomStartTime);
    archive->SetZoomEndTime(zoomSchedule.zoomEndTime);
    archive->SetZoomEarlyCoefficient(zoomSchedule.zoomEarlyCoefficient);
    archive->SetZoomLateCoefficient(zoomSchedule.zoomLateCoefficient);
    // Indexed by the numeric value of AssetType, so reordering that enumeration would change the
    // meaning of saved games. With five locomotives, one of them taken on an offer still open,
    // four are written.
    std::vector<std::int32_t> totals;
    totals.reserve(AssetTypeCount);
    for (int type = 0; type < AssetTypeCount; ++type) {
        // What was taken on an open upgrade offer is left out, so that a restored game offers the week again.
        totals.push_back(assetDatabase.GetTotalAssets(static_cast<AssetType>(type)) -
                         ChosenOnOpenOffer(static_cast<AssetType>(type)));
    }
    archive->SetTotalAssets(std::move(totals));
    archive->SetStatistics(statistics.CreateArchive());
    archive->SetRestrictedAssetMinimum(achievementState.restrictedAssetMinimum);
    archive->SetRestrictedAssetMaximum(achievementState.restrictedAssetMaximum);
    archive->SetHarmonyIndex(harmonyIndex);
    archive->SetBassIndex(bassIndex);
    archive->SetActiveChallengeAchievementId(achievementState.activeChallengeAchievementId);
    archive->SetRunningState(CreateRunningState(*city));
    return archive;
}

void Game::IncreaseScore() {
    if (isOver) {
        return;
    }
    // Tested before the score goes up, so the tips come with the first point of a run and not with
    // later ones.
    if (scoreController->Score() == 0) {
        ShowFirstPointTips();
    }
    scoreController->IncreaseScore();
    CheckAchievementsAndGetFailureReason(AchievementType::Score, nullptr, nullptr, true);
    // ZEN shows its rolling score instead, which Update passes to the HUD in every frame.
    if (mode != GameMode::ZEN) {
        if (hud) {
            hud->SetScore(scoreController->Score());
        }
        // Every delivery sounds.
        ScheduleHubEvent(AudioEventType::ScoreMilestone);
    }
}

void Game::ShowFirstPointTips() {
    if (!tips) {
        return;
    }
    if (mode == GameMode::SANDBOX) {
        tips->ShowSandboxTips();
    } else if (mode == GameMode::ZEN) {
        tips->ShowEfficiencyTips();
    } else if (dailyChallengeState.isDailyChallenge) {
        // A resumed challenge knows no board yet: its tips are those of a first score.
        if (dailyChallengeState.dailyChallengeLeaderboard &&
            GameScores::DailyChallenge().HasLocalScore(*dailyChallengeState.dailyChallengeLeaderboard)) {
            tips->ShowDailyChallengeScoreTip();
        } else {
            tips->ShowDailyChallengeTips();
        }
    } else if (!achievementState.activeChallengeAchievementId.empty()) {
        tips->ShowAchievementModeTips();
    }
}

void Game::HandleLinkStateChanged(Link& link, LinkState state) {
    if (tips) {
        tips->HandleLinkStateChanged(link, state);
    }
}

void Game::HandleLinkErrorAdded(LinkError& error) {
    if (tips) {
        tips->HandleLinkErrorAdded(error);
    }
}

void Game::HandleStationOverflowStart(Station& station) {
    // The breach control evens out the city's overcrowding; once the game is over nothing more happens.
    if (!isOver) {
        spawnController.HandleStationOverflow(station);
    }
}

// ---- Automatic zoom-out ----

void Game::BeginZoom(float target, float duration, float delay, float earlyCoefficient, float lateCoefficient) {
    // The start is measured in ZoomTime, which leaves out skipped days, so jumping to the end of a
    // week does not push the zoom forward. The view is set to the starting zoom at once and stays
    // valid through the delay.
    zoomSchedule.Begin(camera.zoom.Min(), target, city->Clock().ZoomTime() + delay, duration, earlyCoefficient,
                       lateCoefficient);
    view->SetZoom(camera.zoom.Min());
}

float Game::GetZoomAtTime(float t) const {
    return zoomSchedule.ZoomAt(t);
}

// ---- Line editing ----

void Game::SetIsLocked(bool value) {
    // Locking settles whatever the player is doing. A line being drawn is ended as if the finger
    // had been lifted, so it can be kept, while the station editor and a dragged upgrade are
    // cancelled. Unlocking restores none of them.
    if (value == isLocked) {
        return;
    }
    isLocked = value;
    if (value) {
        if (editMode.stationEditor) {
            editMode.stationEditor->HandleTouchCanceled();
        }
        if (lineBuilder->IsBuilding()) {
            lineBuilder->HandleTouchEnded();
        }
        touchRouting.pendingTouchedObject = nullptr;
    }
    if (hud) {
        hud->SetIsFrameLocked(value);
    }
    if (value && IsAssetBuilding()) {
        assetBuilder->HandleTouchCanceled();
    }
}

// ---- Upgrade drag ----

void Game::HandleLineOpened(Line& line) {
    if (assetPanel) {
        assetPanel->SetLineOpen(line.ColorIndex(), true);
    }
}

void Game::HandleLineClosed(Line& line) {
    if (assetPanel) {
        assetPanel->SetLineOpen(line.ColorIndex(), false);
    }
}

void Game::HandleLineMothballed(Line& line) {
    achievementHelper->HideMessage(AchievementHelperSystem::HideDuration, true);
    if (assetPanel) {
        assetPanel->SetLineOpen(line.ColorIndex(), false);
    }
}

// Takes ownership; null leaves the game without upgrade dragging. The old builder's drag is
// cancelled before it is destroyed, so that nothing it holds is lost halfway.
void Game::SetAssetBuilder(std::unique_ptr<IAssetBuilder> value) {
    if (assetBuilder) {
        assetBuilder->HandleTouchCanceled();
    }
    assetBuilder = std::move(value);
}

Vector2 Game::ScreenToCity(Vector2 screenPosition) const {
    return View().ScreenToCity(screenPosition);
}

// Undoes the layer's offset and then its scale: screen x 100 with the layer at 20 and scale 2
// gives 40. A scale of 0 returns the position unchanged and avoids the division.
Vector2 Game::LayerToCity(Vector2 screenPosition) const {
    const float scale = view->LayerScale();
    return scale != 0.0f ? (screenPosition - view->LayerPosition()) / scale : screenPosition;
}

bool Game::IsAssetBuilding() const {
    return assetBuilder && assetBuilder->IsBuilding();
}

void Game::HandleLineTouchMoved(Vector2 screenPosition) {
    lineBuilder->HandleTouchMove(screenPosition);
}

ILineEditor& Game::LineEditorOfGame() {
    return *lineBuilder;
}

bool Game::HandleLineTouchEnded() {
    return lineBuilder->HandleTouchEnded();
}

// Goes over all lines in play and not just the edited one. Mothballed lines and those still being
// edited are passed over. The counts come last, so that they are taken after the crossings have
// been updated.
void Game::OnLineEditComplete() {
    for (int i = 0; i < city->LineCount(); ++i) {
        Line* line = city->GetLine(i);
        if (!line->IsMothballed() && !line->IsBeingEdited()) {
            line->UpdateCrossings();
            line->GenerateTerminators();
        }
    }
    for (RestrictionType type : {RestrictionType::Crossing, RestrictionType::Hub, RestrictionType::Line,
                                 RestrictionType::Locomotive, RestrictionType::Loop, RestrictionType::Station}) {
        CountRestriction(type);
    }
}
