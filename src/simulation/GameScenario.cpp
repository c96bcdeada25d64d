// The game's side of a scripted scenario: the effect of every event, the WAIT conditions, what a restart resets
// and the switch to the city a scenario names for the next restart.

#include "simulation/Game.h"
#include "simulation/common/IGameTips.h"

#include "base/BuildFlags.h"
#include "base/Debug.h"
#include "content/CityDatabase.h"
#include "content/CityDefinition.h"
#include "content/ScenarioDatabase.h"
#include "save/Profile.h"
#include "simulation/City.h"
#include "simulation/CityView.h"
#include "simulation/PeepSpawn.h"
#include "simulation/Scenario.h"
#include "simulation/Station.h"
#include "simulation/common/IGameInterface.h"
#include "simulation/network/Line.h"
#include "simulation/network/Link.h"
#include "simulation/network/LinkStop.h"

#include <algorithm>
#include <cmath>

namespace {

// The clock's absolute hour raised to the next integer: the first whole hour not yet begun.
int NextWholeHour(const Clock& clock) {
    // Hour 5.2 gives 6, but exactly 5.0 stays 5, because ceil leaves a whole number as it is.
    return static_cast<int>(std::ceil(clock.GetAbsoluteHour(0.0f)));
}

} // namespace

// Puts back the switches that scenario events may have changed, so that the next city does not
// inherit them. The flags are reset even without an interface. The scenario itself is kept;
// SwitchToNextMap drops it after this call.
void Game::ResetScenario() {
    isAutoPassengerSpawningEnabled = true;
    IsAutoZoomEnabled = true;
    IsAutoStationSpawningEnabled = true;
    CanStationsOvercrowd = true;
    if (scenarioState.gameInterface) {
        scenarioState.gameInterface->SetBackButtonVisible(true);
        scenarioState.gameInterface->SetClockVisible(true);
        scenarioState.gameInterface->SetAssetPanelHandleVisible(true);
        scenarioState.gameInterface->SetAssetPanelLinesVisible(true);
        scenarioState.gameInterface->SetAssetPanelUnavailableLinesVisible(true);
        // The null list is also what RunInterfaceEvent passes when an event names no assets.
        scenarioState.gameInterface->SetAssetPanelAssetsVisible(nullptr, true, true);
    }
}

// A scenario blocks archiving only while it has events left; after its last one the game can be
// archived again, unless it is over or the build is an expo one.
bool Game::CanArchive() const {
    return !BuildFlags::IsExpo && !isOver && !(scenarioState.scenario && scenarioState.scenario->AnyEventsRemaining());
}

// The count is 0 unless the offer screen is the current one. The slot can be empty even then, when
// no factory has built the screens, so the pointer is checked too.
int Game::ChosenOnOpenOffer(AssetType type) const {
    if (currentScreen != GameScreen::NewAsset) {
        return 0;
    }
    const IGameScreen* offer = GetScreen(GameScreen::NewAsset);
    return offer ? offer->GetChosenAssetCount(type) : 0;
}

// Returns false only for a WAIT whose conditions do not hold yet. Any other event counts as done,
// even when it had no effect, such as a passenger for an unknown station or a type that neither
// switch knows. Interface events are tried first, and the rest act on the city, camera, clock,
// profile or scenario state.
bool Game::RunEvent(const ScenarioEvent& event, float eventTime) {
    if (RunInterfaceEvent(event)) {
        return true;
    }
    Clock& clock = city->Clock();
    switch (event.Type()) {
    case ScenarioEventType::SET_ORIGIN:
        city->SetOrigin(event.Position());
        break;
    case ScenarioEventType::SET_CITY_CENTRE:
        city->SetCityCentre(event.Position());
        break;
    case ScenarioEventType::SET_ZOOM:
        // Automatic zoom goes off because the scenario now sets the zoom; ResetScenario switches
        // it on again.
        IsAutoZoomEnabled = false;
        camera.zoom.SetMin(event.Zoom());
        camera.zoom.SetRawValue(event.Zoom());
        zoomSchedule.zoomEnd = event.Zoom();
        // The maximum never ends up below the zoom asked for. With a city maximum of 5, an event
        // zoom of 6 raises it to 6, while an event zoom of 3 leaves it at 5.
        camera.zoom.SetMax(std::max(event.Zoom(), city->Definition().MaxZoom()));
        // Start and end times are cleared along with the new zoomEnd, so no times of an earlier
        // zoom stay behind in the schedule.
        zoomSchedule.zoomStartTime = -1.0f;
        zoomSchedule.zoomEndTime = -1.0f;
        view->SetZoom(event.Zoom());
        break;
    case ScenarioEventType::SET_ZOOM_TARGET:
        BeginZoom(event.Zoom(), event.Time(), 0.0f, 0.9f, 0.9f);
        break;
    case ScenarioEventType::RESET_TIPS:
        Profile::Instance().ResetTips();
        TipsReset();
        break;
    case ScenarioEventType::RESET_CHOSEN_ASSETS:
        Profile::Instance().ResetChosenAssets();
        break;
    case ScenarioEventType::SET_BUILD_TIP_TIMER:
    case ScenarioEventType::SET_EXTEND_LINE_TIP_TIMER:
    case ScenarioEventType::SET_MIDDLE_EDIT_TIP_TIMER:
    case ScenarioEventType::SET_PLACE_ASSET_TIP_TIMER:
        // The distance from SET_BUILD_TIP_TIMER is used directly as the TipTimer value: that type
        // gives 0 and the one after it gives 1. The four event types must stay consecutive and in
        // the same order as the timers, or an event would set the wrong one.
        TipsSetTimer(static_cast<TipTimer>(static_cast<int>(event.Type()) -
                                           static_cast<int>(ScenarioEventType::SET_BUILD_TIP_TIMER)),
                     event.Time());
        break;
    case ScenarioEventType::SET_CLOCK:
        clock.SetIsPaused(event.IsPaused());
        break;
    case ScenarioEventType::FORCE_UPGRADES:
        scenarioState.forcedUpgrades = event.Assets();
        break;
    case ScenarioEventType::SET_AUTOMATIC_STATION_SPAWNING:
        IsAutoStationSpawningEnabled = event.IsEnabled();
        // Only switching on touches the schedule, which then restarts from the next whole hour: 6
        // when the clock is at 5.2. Switching off just changes the flag.
        if (IsAutoStationSpawningEnabled) {
            city->RescheduleStationSpawns(NextWholeHour(clock));
        }
        break;
    case ScenarioEventType::SET_AUTOMATIC_PASSENGER_SPAWNING:
        isAutoPassengerSpawningEnabled = event.IsEnabled();
        break;
    case ScenarioEventType::SET_OVERCROWDING_ENABLED:
        CanStationsOvercrowd = event.IsEnabled();
        break;
    case ScenarioEventType::SKIP_TO_END_OF_WEEK:
        clock.SkipToEndOfWeek();
        // The hours jumped over are not processed.
        lastHourScheduled = static_cast<int>(clock.GetAbsoluteHour(0.0f));
        break;
    case ScenarioEventType::SPAWN_STATION:
        // The hour passed is one past the next whole hour, so at 5.2 it is 7. AddStation can
        // return null, in which case there is no alert to schedule and the event still counts as
        // done.
        if (Station* station = city->AddStation(event.GetStationType(), NextWholeHour(clock) + 1, event.Position(),
                                                true, event.StationId(), false)) {
            if (event.ShowAlert()) {
                station->ScheduleAlert();
            }
        }
        break;
    case ScenarioEventType::SPAWN_PASSENGER:
        // The station is found by the id its SPAWN_STATION event gave it, so that event has to run
        // first. If there is no such station the passenger is dropped and the scenario goes on.
        if (Station* station = city->GetStationById(event.StationId())) {
            // At hour 5.2 this gives 8, one hour after a station spawned at the same moment.
            PeepSpawn spawn(*city, event.GetStationType(), NextWholeHour(clock) + 2);
            spawn.IsForced = true;
            spawn.IsComplaintForced = event.IsComplaining();
            station->AddPeepSpawn(std::move(spawn));
        }
        break;
    case ScenarioEventType::WAIT:
        // eventTime is the reference point for relative conditions; absolute ones ignore it.
        if (!AreWaitConditionsMet(event, eventTime)) {
            return false;
        }
        // Runs after any completed WAIT, including one that had no condition on connected
        // stations.
        TipsSetTimer(TipTimer::UnconnectedStation, -1.0f);
        break;
    case ScenarioEventType::SET_SCENARIO_ON_RESTART:
        // In an exhibition build the event is passed over but still counts as done, so a restart
        // keeps to the same city.
        if (!BuildFlags::IsExhibition) {
            // Both ids are replaced together, so a scenario id left by an earlier event cannot be
            // paired with this map.
            scenarioState.nextMapId = event.MapId();
            scenarioState.nextScenarioId = event.ScenarioId();
        }
        break;
    case ScenarioEventType::TUTORIAL_COMPLETE:
        Profile::Instance().SetHasPlayedTutorial(true);
        Profile::Instance().Save();
        break;
    default:
        break;
    }
    return true;
}

// Returns whether the type belongs here, not whether anything was shown. Without an interface, as
// a headless game may be, its events still return true and the scenario moves on. False sends the
// event back to the switch in RunEvent.
bool Game::RunInterfaceEvent(const ScenarioEvent& event) {
    IGameInterface* ui = scenarioState.gameInterface;
    switch (event.Type()) {
    case ScenarioEventType::ANALYTICS_EVENT:
        if (ui) {
            ui->LogAnalyticsEvent(event.Category().value_or(""), event.Action().value_or(""),
                                  event.Label().value_or(""), event.Value());
        }
        break;
    case ScenarioEventType::SET_BACK_VISIBILITY:
        if (ui) {
            ui->SetBackButtonVisible(event.IsVisible());
        }
        break;
    case ScenarioEventType::SET_CLOCK_VISIBILITY:
        if (ui) {
            ui->SetClockVisible(event.IsVisible());
        }
        break;
    case ScenarioEventType::SET_VCR_CONTROLS_VISIBILITY:
        if (ui) {
            ui->SetClockSpeedButtonsVisible(event.IsVisible());
        }
        break;
    case ScenarioEventType::SET_SCORE_POSITION:
        if (ui) {
            ui->SetScorePositionX(event.Position().x);
        }
        break;
    case ScenarioEventType::SET_SCORE_VISIBILITY:
        if (ui) {
            ui->SetScoreVisible(event.IsVisible());
        }
        break;
    case ScenarioEventType::SET_ASSET_PANEL_LOCKED:
        // The lock is stored in the profile even when there is no interface to pin the panel.
        Profile::Instance().SetIsAssetPanelLocked(event.IsEnabled());
        if (ui) {
            ui->SetAssetPanelPinned(event.IsEnabled());
        }
        break;
    case ScenarioEventType::SET_HUD_HANDLE_VISIBILITY:
        if (ui) {
            ui->SetAssetPanelHandleVisible(event.IsVisible());
        }
        break;
    case ScenarioEventType::SET_HUD_LINES_VISIBILITY:
        if (ui) {
            ui->SetAssetPanelLinesVisible(event.IsVisible());
        }
        break;
    case ScenarioEventType::SET_HUD_UNAVAILABLE_LINES_VISIBILITY:
        if (ui) {
            ui->SetAssetPanelUnavailableLinesVisible(event.IsVisible());
        }
        break;
    case ScenarioEventType::SET_HUD_ASSETS_VISIBILITY:
        if (ui) {
            ui->SetAssetPanelAssetsVisible(event.Assets() ? &*event.Assets() : nullptr, event.IsVisible(),
                                           event.IsImmediate());
        }
        break;
    case ScenarioEventType::SET_HUD_PAUSE_VISIBILITY:
        break;
    case ScenarioEventType::FORCE_HUD_DOWN:
        if (ui) {
            ui->ForceAssetPanelDown();
        }
        break;
    case ScenarioEventType::FORCE_HUD_UP_ON_NEXT_LINE_OPEN:
        if (ui) {
            ui->ForceAssetPanelUpOnNextLineOpen();
        }
        break;
    case ScenarioEventType::PULSE_ASSET:
        if (ui) {
            ui->PulseAssetCount(event.Asset(), event.StartCount(), event.EndCount());
        }
        // Kept outside the interface check because the tips can be an object of the game's own.
        // Only these two assets are passed on to them.
        if (event.Asset() == AssetType::Line || event.Asset() == AssetType::Crossing) {
            TipsPulseAsset(event.Asset());
        }
        break;
    default:
        return false;
    }
    return true;
}

// Every condition the event sets must hold at the same time; values at their unset default (0, -1
// or None, depending on the field) are skipped, so an event that sets nothing passes at once. The
// method is not const because a failed station check also restarts tip timers. That check comes
// first, so the timers are kept up to date whatever the later conditions say.
bool Game::AreWaitConditionsMet(const ScenarioEvent& event, float eventTime) {
    const Clock& clock = city->Clock();
    if (event.ConnectedStationCount() > 0.0f) {
        const int connected = ConnectedStationCount();
        // With no station connected the player has not begun, so all four building tips start
        // their wait afresh on each check.
        if (connected == 0) {
            TipsRestartTimer(TipTimer::BuildLink);
            TipsRestartTimer(TipTimer::ExtendLine);
            TipsRestartTimer(TipTimer::MiddleEdit);
            TipsRestartTimer(TipTimer::UnconnectedStation);
            return false;
        }
        // Some stations are connected but not enough. With a target of 5, having 2 connected only
        // restarts the unconnected station timer; having 3 also sets the extend tip's timer to -1.
        if (static_cast<float>(connected) < event.ConnectedStationCount()) {
            if (connected >= 3) {
                TipsSetTimer(TipTimer::ExtendLine, -1.0f);
            }
            TipsRestartTimer(TipTimer::UnconnectedStation);
            return false;
        }
        TipsSetTimer(TipTimer::UnconnectedStation, -1.0f);
    }
    if (event.Time() >= 0.0f) {
        // A relative wait counts from eventTime: with the clock at 50 and eventTime at 30, 20 has
        // elapsed and a wait of 25 goes on. An absolute one compares the clock itself. A time of 0
        // is a real condition, unlike a negative one.
        const float elapsed = clock.Time() - (event.IsRelative() ? eventTime : 0.0f);
        if (elapsed < event.Time()) {
            return false;
        }
    }
    if (event.Week() >= 0) {
        // Week numbers are subtracted, not durations. A relative wait of 1 that starts late in
        // week 2 is met as soon as week 3 begins.
        const int weeks = clock.Week() - (event.IsRelative() ? clock.GetWeekFromTime(eventTime) : 0);
        if (weeks < event.Week()) {
            return false;
        }
    }
    // Before the score is kept (the opening events run while the game is built) it is 0.
    const int score = scoreController ? scoreController->Score() : 0;
    if (event.Score() >= 0.0f && static_cast<float>(score) < event.Score()) {
        return false;
    }
    if (event.ActiveLineCount() > 0.0f && static_cast<float>(ActiveLineCount()) < event.ActiveLineCount()) {
        return false;
    }
    // Looks at the camera's minimum zoom rather than its present value, and holds once that
    // minimum has come down to the event's zoom: a minimum of 3 still waits for 2.5.
    if (event.Zoom() > 0.0f && camera.zoom.Min() > event.Zoom()) {
        return false;
    }
    if (event.CrossingsOnActiveLinks() > -1.0f &&
        static_cast<float>(CrossingsOnActiveLinks()) < event.CrossingsOnActiveLinks()) {
        return false;
    }
    if (event.LocomotiveCount() > 0 && assetDatabase.GetTotalAssets(AssetType::Locomotive) < event.LocomotiveCount()) {
        return false;
    }
    if (event.GetGameScreen() != GameScreen::None && currentScreen != event.GetGameScreen()) {
        return false;
    }
    return true;
}

// Each station counts once, however many active links it has. A stop may have no link, so that is
// tested before its state.
int Game::ConnectedStationCount() const {
    int connected = 0;
    for (int i = 0; i < city->StationCount(); ++i) {
        const Station* station = city->GetStation(i);
        const auto& stops = station->LinkStops();
        if (std::any_of(stops.begin(), stops.end(), [](const LinkStop* stop) {
                return stop->GetLink() && stop->GetLink()->State() == LinkState::ACTIVE;
            })) {
            ++connected;
        }
    }
    return connected;
}

int Game::ActiveLineCount() const {
    int active = 0;
    for (int l = 0; l < city->LineCount(); ++l) {
        const Line* line = city->GetLine(l);
        for (int k = 0; k < line->Count(); ++k) {
            // One active link is enough, and the break keeps a line with several from being
            // counted more than once.
            if (line->GetItem(k)->State() == LinkState::ACTIVE) {
                ++active;
                break;
            }
        }
    }
    return active;
}

// Counts links that have a crossing, not the crossings themselves. Mothballed lines are left out
// whole, even if a link of theirs is still active.
int Game::CrossingsOnActiveLinks() const {
    int crossings = 0;
    for (int l = 0; l < city->LineCount(); ++l) {
        const Line* line = city->GetLine(l);
        if (line->IsMothballed()) {
            continue;
        }
        for (int k = 0; k < line->Count(); ++k) {
            const Link* link = line->GetItem(k);
            if (link->HasCrossing() && link->State() == LinkState::ACTIVE) {
                ++crossings;
            }
        }
    }
    return crossings;
}

// nextMapId must be set, as it is dereferenced at once. An unknown city returns before anything
// has changed. An unknown or absent scenario id still switches the city, which then runs without a
// scenario.
void Game::SwitchToNextMap() {
    const CityDefinition* definition = CityDatabase::Instance().Item(*scenarioState.nextMapId);
    if (!definition) {
        Veldra::Debug::LogWarning("Game: No city {0} to restart on; the same city restarts.", *scenarioState.nextMapId);
        return;
    }
    ResetScenario();
    scenarioState.scenario.reset();
    if (scenarioState.nextScenarioId) {
        if (const ScenarioDefinition* next = ScenarioDatabase::Instance().Item(*scenarioState.nextScenarioId)) {
            scenarioState.scenario = Scenario::Create(*next);
        }
    }
    // It points to a station of the city about to go, so it is cleared before that city is
    // released.
    overcrowdedStation = nullptr;
    // The old city is moved aside rather than destroyed, because the score controller still uses
    // its clock until a new one is made below.
    std::unique_ptr<City> previous = std::move(city);
    previous->Release();
    // A fresh city of its own randomness, as a new game of that map would have.
    city = std::make_unique<City>(*definition, nullptr, 0, false);
    AttachCity();
    city->StartAudio(nullptr, false);
    // The score is kept on the city's clock.
    scoreController = std::make_unique<ScoreController>(city->Clock());
    // Nothing set up above refers to the old city any more, so it can be destroyed before the hud
    // and screens are told of the change.
    previous.reset();
    if (hud) {
        hud->HandleCityChanged();
    }
    ForEachScreen(&IGameScreen::HandleGameCityChanged);
}

// The game's own tips take precedence, and the interface is asked only when there are none; with
// neither, the call does nothing. The three helpers below choose in the same way.
void Game::TipsReset() {
    if (tips) {
        tips->ResetTips();
    } else if (scenarioState.gameInterface) {
        scenarioState.gameInterface->ResetTips();
    }
}

void Game::TipsSetTimer(TipTimer timer, float seconds) {
    if (tips) {
        tips->SetTipTimer(timer, seconds);
    } else if (scenarioState.gameInterface) {
        scenarioState.gameInterface->SetTipTimer(timer, seconds);
    }
}

void Game::TipsRestartTimer(TipTimer timer) {
    if (tips) {
        tips->RestartTipTimer(timer);
    } else if (scenarioState.gameInterface) {
        scenarioState.gameInterface->RestartTipTimer(timer);
    }
}

void Game::TipsPulseAsset(AssetType type) {
    if (tips) {
        tips->PulseAssetTip(type);
    } else if (scenarioState.gameInterface) {
        scenarioState.gameInterface->PulseAssetTip(type);
    }
}
