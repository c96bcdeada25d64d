/*
 * Routes mode switches, taps and per-frame updates from the running game to the overlay objects,
 * which are made on first use and owned here. Update flips the mode flags in the game's
 * DeveloperModes, while StartDebugging and StopDebugging are the entry points that switch an
 * overlay itself on and off. Screen-fixed drawings share one DebugView that follows the current
 * scene. Install connects all this to the game, and Release undoes it in an order that leaves no
 * installed pointer to a destroyed object.
 */
#include "app/devviews/DevViews.h"

#include "app/devviews/DevAchievementsView.h"
#include "app/devviews/DevAudioView.h"
#include "app/devviews/DevLineView.h"
#include "app/devviews/DevPathfindView.h"
#include "app/devviews/DevStationView.h"
#include "app/devviews/DevTrainView.h"
#include "cityview/DebugView.h"
#include "content/AchievementDatabase.h"
#include "content/CityDefinition.h"
#include "engine/Engine.h"
#include "framework/Corvane.h"
#include "framework/FScreen.h"
#include "framework/FStage.h"
#include "framework/Scene.h"
#include "simulation/City.h"
#include "simulation/Game.h"
#include "simulation/Station.h"
#include "ui/ButtonContext.h"

#include <utility>

DevViews& DevViews::Instance() {
    static DevViews views;
    return views;
}

// Constructor and destructor are defined here because the unique_ptr members need the complete
// overlay classes, which the header only declares.
DevViews::DevViews() = default;
DevViews::~DevViews() = default;

// Fetch the view anew for each use instead of keeping the pointer: a change of scene, also to
// none, destroys the old view, and a new one is made only if there is a scene to carry it.
DebugView* DevViews::OverlayView() {
    const Scene* scene = Scene::Current();
    if (overlay && overlayScene != scene) {
        overlay->RemoveAllMarkers();
        overlay.reset(); // its scene went (the stage took its children with it)
    }
    if (!overlay && scene) {
        overlay = std::make_unique<DebugView>(scene->OverlayDebugPartitionId());
        scene->OverlayStage().AddChild(overlay.get());
        overlayScene = scene;
    }
    return overlay.get();
}

DevAudioView& DevViews::AudioView() {
    if (!audio) {
        audio = std::make_unique<DevAudioView>();
    }
    return *audio;
}

DevAchievementsView& DevViews::AchievementsView() {
    if (!achievements) {
        achievements = std::make_unique<DevAchievementsView>();
    }
    return *achievements;
}

DevStationView& DevViews::StationView() {
    if (!station) {
        station = std::make_unique<DevStationView>();
    }
    return *station;
}

DevLineView& DevViews::LineView() {
    if (!line) {
        line = std::make_unique<DevLineView>();
    }
    return *line;
}

DevPathfindView& DevViews::PathfindView() {
    if (!pathfind) {
        pathfind = std::make_unique<DevPathfindView>();
    }
    return *pathfind;
}

DevTrainView& DevViews::TrainView() {
    if (!train) {
        train = std::make_unique<DevTrainView>();
    }
    return *train;
}

void DevViews::Install() {
    DeveloperViews::Install(this);
    // AudioView() makes the audio overlay at this point, before its mode is ever switched on, so
    // that the monitor has an object to point to until Release.
    LineLoopMonitor::Install(&AudioView());
}

void DevViews::StartDebugging(DeveloperMode mode, Game& game) {
    City* city = &game.GetCity();
    switch (mode) {
    case DeveloperMode::Pathfind:
        PathfindView().SetCity(city);
        PathfindView().StartDebugging();
        break;
    case DeveloperMode::Lines:
        LineView().SetCity(city);
        LineView().StartDebugging();
        break;
    case DeveloperMode::StationService:
        StationView().SetCity(city);
        StationView().StartDebugging();
        break;
    case DeveloperMode::Trains:
        TrainView().StartDebugging();
        break;
    case DeveloperMode::Audio:
        AudioView().StartDebugging();
        AudioView().Update();
        break;
    case DeveloperMode::Achievements: {
        DevAchievementsView& view = AchievementsView();
        // The list is filled only when the view holds another game, so switching the mode off and
        // on within one game does not add the achievements twice. HandleGameReleased hands the
        // view a null game, so the next game passes this test.
        if (view.GetGame() != &game) {
            // The city's achievements: those of its id or of the base id its variants share.
            view.Initialise(&game, &game.RestrictedAssetMinimum(), &game.RestrictedAssetMaximum());
            const CityDefinition& definition = game.GetCity().Definition();
            const AchievementDatabase& database = AchievementDatabase::Instance();
            for (int i = 0; i < database.Count(); ++i) {
                const AchievementDefinition* achievement = database.Item(i);
                if (achievement && (achievement->CityId() == definition.Id() ||
                                    (definition.BaseCityId() && achievement->CityId() == *definition.BaseCityId()))) {
                    view.AddAchievement(*achievement);
                }
            }
        }
        view.StartDebugging();
        view.Update();
        break;
    }
    }
}

void DevViews::StopDebugging(DeveloperMode mode) {
    switch (mode) {
    case DeveloperMode::Pathfind:
        PathfindView().StopDebugging();
        break;
    case DeveloperMode::Lines:
        LineView().StopDebugging();
        break;
    case DeveloperMode::StationService:
        StationView().StopDebugging();
        break;
    case DeveloperMode::Trains:
        TrainView().StopDebugging();
        break;
    case DeveloperMode::Audio:
        AudioView().StopDebugging();
        break;
    case DeveloperMode::Achievements:
        AchievementsView().StopDebugging();
        break;
    }
}

// The members are tested directly instead of through the accessors, so that releasing a game does
// not create overlays nobody used. An overlay that already points at another city keeps it. The
// train overlay holds no city and relies on its life watch instead.
void DevViews::HandleGameReleased(Game& game) {
    const City* city = &game.GetCity();
    if (pathfind && pathfind->GetCity() == city) {
        pathfind->SetCity(nullptr);
    }
    if (line && line->GetCity() == city) {
        line->SetCity(nullptr);
    }
    if (station && station->GetCity() == city) {
        station->SetCity(nullptr);
    }
    if (achievements && achievements->GetGame() == &game) {
        achievements->Initialise(nullptr, nullptr, nullptr);
    }
}

void DevViews::HandlePeepTapped(Game&, Peep& peep) {
    PathfindView().DebugPeep(peep);
}

void DevViews::HandleStationTapped(Game&, Station& value) {
    DevStationView& view = StationView();
    // GetStation gives null once the station's watch has ended, so a new station at the same
    // address counts as a fresh pick, not as a second tap.
    view.SetStation(view.GetStation() == &value ? nullptr : &value);
}

void DevViews::HandleTrainTapped(Game&, Train& value) {
    DevTrainView& view = TrainView();
    // Tapping train A picks it, tapping B then moves the pick to B, and tapping B again lets it
    // go.
    view.SetTrain(view.GetTrain() == &value ? nullptr : &value);
}

void DevViews::HandlePeepDestroyed(const Peep& peep) {
    // An overlay that was never made can hold no passenger, so none is created just to be told.
    if (pathfind) {
        pathfind->HandlePeepDestroyed(peep);
    }
}

void DevViews::Update(Game* game) {
    if (!game) {
        return;
    }
    const EngineInput& input = Engine::Get().Input();
    static constexpr std::pair<KeyCode, DeveloperMode> Keys[] = {
        {KeyCode::N, DeveloperMode::Audio},          {KeyCode::D, DeveloperMode::Pathfind},
        {KeyCode::Y, DeveloperMode::Lines},          {KeyCode::O, DeveloperMode::StationService},
        {KeyCode::E, DeveloperMode::Achievements},   {KeyCode::T, DeveloperMode::Trains}};
    DeveloperModes& modes = game->Developer();
    for (const auto& [key, mode] : Keys) {
        // Two keys pressed in the same frame are both handled, in table order, the second reading
        // the flags as the first Set left them.
        if (input.GetKeyDown(key) && !ButtonContext::IsKeyHandled(key)) {
            modes.Set(mode, !modes.IsOn(mode));
        }
    }
    // The flags are read after the keys, so a mode switched on in this frame is also updated in
    // it. Should both flags be set, only the audio overlay is updated.
    if (modes.IsDebuggingAudio()) {
        AudioView().Update();
    } else if (modes.IsDebuggingAchievements()) {
        AchievementsView().Update();
    }
}

void DevViews::Release() {
    // Both registrations are withdrawn before the objects behind them are destroyed; the monitor's
    // needs the audio pointer, so it must come before the reset.
    DeveloperViews::Uninstall(this);
    if (audio) {
        LineLoopMonitor::Uninstall(audio.get());
    }
    audio.reset();
    achievements.reset();
    station.reset();
    line.reset();
    pathfind.reset();
    train.reset();
    if (overlay) {
        overlay->RemoveAllMarkers();
        // The stage may have let the view go already, so it is detached only while it still has a
        // container.
        if (overlay->container()) {
            overlay->RemoveFromContainer();
        }
        overlay.reset();
    }
    overlayScene = nullptr;
}

void DevViews::WriteHints(DebugView& view, const std::vector<std::string>& lines, const std::vector<float>& offsets,
                          std::vector<int>& ids) {
    const float halfWidth = Corvane::screen ? Corvane::screen->halfWidth : 0.0f;
    const float halfHeight = Corvane::screen ? Corvane::screen->halfHeight : 0.0f;
    // The shorter list decides how many lines are written. With half sizes 512 x 384, an offset of
    // 30 puts a line at x = -492, y = -334. Without a screen the half sizes count as 0, and the
    // same line stands at 20, 50.
    for (std::size_t i = 0; i < lines.size() && i < offsets.size(); ++i) {
        ids.push_back(view.SetText(Vector2(20.0f - halfWidth, 20.0f - halfHeight + offsets[i]), lines[i],
                                   Color32(0, 0, 0, 255), 0));
    }
}

void DevViews::RemoveMarkers(DebugView* view, std::vector<int>& ids) {
    if (view) {
        for (int id : ids) {
            view->RemoveMarker(id);
        }
    }
    // Emptied even without a view, so that these ids are not applied to a view made later.
    ids.clear();
}
