// Resuming a saved game, and what a game keeps for its saved record.

#include "base/BuildFlags.h"
#include "base/Constants.h"
#include "base/Debug.h"
#include "cityview/CityGrid.h"
#include "content/AchievementDatabase.h"
#include "content/CityDefinition.h"
#include "save/GameArchive.h"
#include "save/Profile.h"
#include "simulation/City.h"
#include "simulation/CityObstacleMask.h"
#include "simulation/CityRunningState.h"
#include "simulation/CityView.h"
#include "simulation/Game.h"
#include "simulation/IGameMusic.h"
#include "simulation/Movie.h"
#include "simulation/common/IGameTips.h"
#include "simulation/network/LineBuilder.h"

#include "simulation/Randomator.h"
#include "simulation/Scenario.h"
#include "simulation/common/CityAudioEnvironment.h"

#include <cmath>
#include <stdexcept>

Game::Game(const GameArchive& archive, bool isAutoResume) : Game(archive, isAutoResume, GameMusic::Default()) {}

// Rebuilds a game around its saved record. The city comes first because the builder, replay,
// assets, HUD, zoom and score all read it. A record without a known city or without statistics
// throws before any of that is made.
Game::Game(const GameArchive& archive, bool isAutoResume, IGameMusic& audioHub, Randomator* givenRandomator,
           const CityServices& cityServices)
    : hub(audioHub), mode(archive.Mode()), originalMode(archive.Mode()), assetDatabase(*this), pulseBook(audioHub) {
    const CityArchive* cityRecord = archive.City();
    if (!cityRecord || !cityRecord->Definition()) {
        throw std::runtime_error("Game: The saved game's city " +
                                 (cityRecord ? "'" + cityRecord->DefinitionId() + "'" : std::string("(none)")) +
                                 " is not one this build has.");
    }
    if (!archive.Statistics()) {
        throw std::runtime_error("Game: The saved game holds no statistics.");
    }
    // Room for the full pulse queue is taken at once, so queuing up to MaxQueuedPulses does not
    // allocate again.
    pulseBook.pulseTimes.reserve(MaxQueuedPulses);
    pulseBook.pulseSteps.reserve(MaxQueuedPulses);
    // The saved game's random sequence is not continued, unless the caller carries it over.
    if (givenRandomator) {
        // Only borrowed: the caller must keep it alive as long as the game uses it. Otherwise the
        // game owns the one made below.
        randomator = givenRandomator;
    } else {
        ownRandomator = std::make_unique<Randomator>();
        randomator = ownRandomator.get();
    }

    city = City::FromArchive(this, *cityRecord, givenRandomator, cityServices);
    if (!city) {
        throw std::runtime_error("Game: The saved city '" + cityRecord->DefinitionId() + "' cannot be restored.");
    }
    AttachCity();
    lineBuilder = std::make_unique<LineBuilder>(*this);
    CreateStationEditor();
    tips = GameTips::Create(*this);
    // The replay goes on from the saved frames as they are; resuming adds none.
    movie = archive.Movie() ? std::make_unique<::Movie>(city->Definition(), *archive.Movie())
                            : std::make_unique<::Movie>(city->Definition());

    dailyChallengeState.dailyChallengeExpiry = archive.DailyChallengeExpiry();
    // The sign of the expiry tells a daily challenge from other games: 0 or more is one, and any
    // negative value, say -5, is stored as -1.
    if (dailyChallengeState.dailyChallengeExpiry >= 0) {
        dailyChallengeState.isDailyChallenge = true;
        dailyChallengeState.isFirstDailyChallengeAttempt = archive.IsFirstDailyChallengeAttempt();
    } else {
        dailyChallengeState.dailyChallengeExpiry = -1;
    }

    // Upgrades granted so far: the map's own, raised to the saved totals; then every line and station takes
    // what it holds.
    std::vector<int> totals;
    // A record without totals hands RegisterAssets an empty list.
    if (archive.TotalAssets()) {
        totals.assign(archive.TotalAssets()->begin(), archive.TotalAssets()->end());
    }
    city->RegisterAssets(&totals);
    city->StartAudio(nullptr, false);
    CreateHud();
    // The game keeps both indices itself, so they survive even when the city has no audio
    // environment to take them.
    harmonyIndex = archive.HarmonyIndex();
    bassIndex = archive.BassIndex();
    if (ICityAudioEnvironment* music = city->AudioEnvironment()) {
        music->SetWeekIndex(harmonyIndex);
        music->SetBassIndex(bassIndex);
    }
    // The challenge comes back when its id names a loaded definition; an unknown id is kept for the record.
    achievementState.activeChallengeAchievementId = archive.ActiveChallengeAchievementId();
    achievementState.activeAchievementModeDefinition =
        achievementState.activeChallengeAchievementId.empty()
            ? nullptr
            : AchievementDatabase::Instance().Item(achievementState.activeChallengeAchievementId);

    RestoreZoom(archive);

    const Clock& clock = city->Clock();
    // The hour, day and week markers start from the restored clock, not from zero.
    lastHourScheduled = static_cast<int>(clock.GetAbsoluteHour(0.0f));
    day = clock.Day();
    week = clock.Week();
    BuildScreens();
    // The callback captures this game, so the connection is held in a member beside it.
    pulseConnection = hub.Pulses().Connect([this](double t, int step, int count) { OnPulse(t, step, count); });

    nextMilestone = archive.NextMilestone();
    pendingAssetCount = archive.PendingAssetCount();
    lastWeekAwardsProcessed = archive.LastWeekAwardsProcessed();
    AchievementDatabase::Instance().ClearLoggedFailures();
    achievementState.restrictedAssetMinimum = archive.RestrictedAssetMinimum();
    achievementState.restrictedAssetMaximum = archive.RestrictedAssetMaximum();

    statistics.FromArchive(*archive.Statistics());
    trackedDaysCount = clock.Day();
    // The controller takes its saved values at construction, so they are gathered here first; the
    // HUD lines below then read the score from the controller.
    ScoreState score;
    score.score = archive.Score();
    score.peakRollingScore = archive.PeakRollingScore();
    score.timedScores = archive.TimedScores();
    scoreController = std::make_unique<ScoreController>(clock, score);
    if (hud) {
        // The clock (and the score with it) is on screen at once; snapped when the application resumes it.
        hud->UpdateTransform();
        hud->ShowClock(isAutoResume || Profile::Instance().IsSkippingTransitions());
        hud->SetScore(scoreController->Score());
        if (mode == GameMode::ZEN) {
            hud->SetZenScore(scoreController->RollingScore(), NextMilestone(), PreviousMilestone());
        }
    }

    // Must follow RestoreZoom: in the sandbox it replaces the zoom restored there, while other
    // modes return at once and keep it. The HUD and tips it uses exist by now.
    PrepareMode(true);
    // A city that has a line already has been shown how to build one.
    if (tips) {
        for (int i = 0; i < city->LineCount(); ++i) {
            // A line slot can be empty, so the search goes on to the first real line; one notice
            // is enough.
            if (Line* line = city->GetLine(i)) {
                tips->HandleLineAdded(*line);
                break;
            }
        }
    }
    // An empty id in the record stands for no next map.
    scenarioState.nextMapId =
        archive.NextMapId().empty() ? std::nullopt : std::optional<std::string>(archive.NextMapId());
    // The next pulse stands for the coming whole hour; the clock waits for it, then runs on.
    pulseBook.nextPulseHour = static_cast<int>(std::ceil(clock.Hour()));
    pulseBook.sync.Reset(AudioSyncState::ResumeClock);
    // The running state is optional and goes in last, over the finished city, so no earlier step
    // of the setup can overwrite it.
    if (archive.RunningState()) {
        RestoreRunningState(*city, *archive.RunningState());
    }
    Veldra::Debug::Log("Game: Resumed {0} game on {1} at day {2}, hour {3}{4}.", mode, city->Definition().Id(),
                       clock.Day(), static_cast<int>(clock.Hour()), isAutoResume ? " (automatic)" : "");
}

// Lets this game take over another's place in the pulse stream. Both must share one hub, and a
// game cannot continue itself; otherwise nothing changes. The copied pulse book also replaces the
// sync state set by the resume.
void Game::ContinuePulsesOf(const Game& previous) {
    if (&previous.hub != &hub || &previous == this) {
        return;
    }
    pulseBook = previous.pulseBook;
    time = previous.time;
    totalTime = previous.totalTime;
    if (city && previous.city) {
        city->ContinuePulsesOf(*previous.city);
    }
}

// Sets the zoom-out up again from its saved start, then moves the camera to where the schedule
// stands on the city's zoom clock.
void Game::RestoreZoom(const GameArchive& archive) {
    const CityDefinition& definition = city->Definition();
    camera.zoom.SetMin(archive.ZoomStart());
    camera.zoom.SetRawValue(camera.zoom.Min());
    camera.zoom.SetMax(definition.MaxZoom());
    // A saved end of zero or less counts as absent, and the definition's end zoom is used.
    const float target = archive.ZoomEnd() > 0.0f ? archive.ZoomEnd() : definition.EndZoom();
    // The definition gives duration and delay in days: a duration of 3 becomes three times
    // DAY_LENGTH.
    BeginZoom(target, static_cast<float>(definition.ZoomDuration()) * Constants::DAY_LENGTH,
              static_cast<float>(definition.ZoomDelay()) * Constants::DAY_LENGTH, archive.ZoomEarlyCoefficient(),
              archive.ZoomLateCoefficient());
    // The saved times replace those of the call above, so the zoom-out keeps its old place in time
    // and does not start over.
    zoomSchedule.zoomStartTime = archive.ZoomStartTime();
    zoomSchedule.zoomEndTime = archive.ZoomEndTime();
    // A zoom-out that had finished stays finished.
    zoomSchedule.reachedEndZoom = archive.ReachedEndZoom();
    // The floor was the starting zoom until here; now it is the zoom due at this moment. Floor,
    // raw value and view get the same number, so the camera starts at rest.
    camera.zoom.SetMin(GetZoomAtTime(city->Clock().ZoomTime()));
    camera.zoom.SetRawValue(camera.zoom.Min());
    view->SetZoom(camera.zoom.Min());
}

// Gives the sandbox its fixed zoom range and a new editing grid; other modes are left untouched.
void Game::PrepareMode(bool changeCityZoom) {
    if (mode != GameMode::SANDBOX) {
        return;
    }
    // With both times at zero and the end marked as reached, the sandbox has no zoom-out left to
    // run.
    zoomSchedule.zoomStartTime = 0.0f;
    zoomSchedule.zoomEndTime = 0.0f;
    camera.zoom.SetMin(city->Definition().EndZoom());
    camera.zoom.SetRawValue(camera.zoom.Min());
    // The range runs from the definition's end zoom up to its start zoom, replacing the MaxZoom
    // ceiling set by RestoreZoom.
    camera.zoom.SetMax(city->Definition().StartZoom());
    zoomSchedule.reachedEndZoom = true;
    // A fresh editing grid, hidden, with the edit mode off.
    SetIsEditModeActive(false);
    // Comes after the switch, which may still hide the old grid; this call releases that grid and
    // builds another.
    CreateEditModeGrid();
    // Without the flag the view keeps its present zoom, although the camera already stands at the
    // floor.
    if (changeCityZoom) {
        view->SetZoom(camera.zoom.Min());
    }
    city->RemoveInactiveStations();
    if (hud) {
        // Set here because SetIsEditModeActive returns early when the mode is already off, and
        // does not set the button itself.
        hud->SetEditModeButton(false);
        hud->UpdateTransform();
    }
    if (tips) {
        tips->ShowSandboxEditButtonTip();
    }
}
