#include "app/devviews/DevViews.h"

#include "app/devviews/DevLineView.h"
#include "app/devviews/DevPathfindView.h"
#include "app/devviews/DevStationView.h"
#include "app/devviews/DevTrainView.h"
#include "cityview/DebugView.h"
#include "framework/Corvane.h"
#include "framework/FScreen.h"
#include "framework/FStage.h"
#include "framework/Scene.h"
#include "simulation/City.h"
#include "simulation/Game.h"

DevViews& DevViews::Instance() {
    static DevViews views;
    return views;
}

DevViews::DevViews() = default;
DevViews::~DevViews() = default;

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
    case DeveloperMode::Achievements:
        break; // their overlays are not built yet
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
    case DeveloperMode::Achievements:
        break;
    }
}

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
}

void DevViews::Release() {
    station.reset();
    line.reset();
    pathfind.reset();
    train.reset();
    if (overlay) {
        overlay->RemoveAllMarkers();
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
    ids.clear();
}
