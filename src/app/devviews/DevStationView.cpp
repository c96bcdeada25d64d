/*
 * Writes each station's service value beside it and keeps a graph for one selected station.
 * StartDebugging puts the hints, the values and the graph on the overlay, Update rewrites the
 * values, and StopDebugging takes everything down and drops the selection. The graph is owned here
 * but is a child of the overlay while shown, so code that adds or removes it asks for its
 * container first. The selected station is held with a watch on its life.
 */
#include "app/devviews/DevStationView.h"

#include "app/devviews/DevViewGraph.h"
#include "app/devviews/DevViews.h"
#include "base/Debug.h"
#include "base/Format.h"
#include "cityview/DebugView.h"
#include "framework/Corvane.h"
#include "framework/FScreen.h"
#include "simulation/City.h"
#include "simulation/Station.h"

#include <cstdio>

DevStationView& DevStationView::Instance() {
    return DevViews::Instance().StationView();
}

DevStationView::DevStationView() {
    DebugView* overlay = DevViews::Instance().OverlayView();
    // Without an overlay the graph is still created, with partition -1, so the other methods can
    // use it unchecked.
    stationServiceGraph = std::make_unique<DevViewGraph>(overlay ? overlay->PartitionId() : -1, 100.0f, 100.0f);
    const float halfWidth = Corvane::screen ? Corvane::screen->halfWidth : 0.0f;
    const float halfHeight = Corvane::screen ? Corvane::screen->halfHeight : 0.0f;
    // Near the top left corner: with half sizes 512 and 384 this is (-437, 259).
    stationServiceGraph->SetPosition(75.0f - halfWidth, halfHeight - 125.0f);
}

DevStationView::~DevStationView() {
    // The overlay was given a plain pointer, so the graph has to leave it before it is destroyed
    // with this object.
    if (stationServiceGraph->container()) {
        stationServiceGraph->RemoveFromContainer();
    }
}

void DevStationView::StartDebugging() {
    Veldra::Debug::Log("DevStationView.StartDebugging");
    DebugView* overlay = DevViews::Instance().OverlayView();
    if (!overlay) {
        return;
    }
    DevViews::WriteHints(*overlay,
                         {"STATION MODE", "Press 'o' or unpause the game to leave station mode.",
                          "Click on a station to view its service history."},
                         {30.0f, 15.0f, 0.0f}, menuMarkers);
    DisplayStationService();
    // A second start without a stop between finds the graph already in place and does not add it
    // again.
    if (!stationServiceGraph->container()) {
        overlay->AddChild(stationServiceGraph.get());
    }
}

void DevStationView::StopDebugging() {
    Veldra::Debug::Log("DevStationView.StopDebugging");
    DebugView* overlay = DevViews::Instance().OverlayView();
    DevViews::RemoveMarkers(overlay, menuMarkers);
    DevViews::RemoveMarkers(overlay, stationMarkers);
    // SetStation below cannot be relied on for this: with no station selected it returns before
    // reaching its own removal.
    if (stationServiceGraph->container()) {
        stationServiceGraph->RemoveFromContainer();
    }
    SetStation(nullptr);
}

void DevStationView::Update() {
    DisplayStationService();
}

void DevStationView::DisplayStationService() {
    DebugView* overlay = DevViews::Instance().OverlayView();
    // The values are made afresh on each call, so the old markers go first, even when there is no
    // city to draw.
    DevViews::RemoveMarkers(overlay, stationMarkers);
    if (!overlay || !city) {
        return;
    }
    DebugView& cityView = city->GetDebugView();
    for (int i = 0; i < city->StationCount(); ++i) {
        const Station* s = city->GetStation(i);
        if (!s) {
            continue;
        }
        char text[32];
        std::snprintf(text, sizeof text, "%.2f", static_cast<double>(s->Service()));
        // Over the station as the city shows it, ten points higher, wherever the camera stands.
        const Vector2 onScreen = cityView.LocalToScreen(s->Position() + Vector2(-4.5f, 29.0f)) + Vector2(0.0f, 10.0f);
        stationMarkers.push_back(overlay->SetText(overlay->ScreenToLocal(onScreen), text, Color32(0, 0, 0, 255), 0));
    }
}

void DevStationView::SetStation(Station* value) {
    // Selecting the current station again changes nothing, which also keeps its graph from being
    // cleared.
    if (value == GetStation()) {
        return;
    }
    station = value;
    // Pointer and watch are replaced together, so that the watch speaks for the station now held.
    stationWatch = value ? value->Watch() : LifeWatch();
    if (!value) {
        if (stationServiceGraph->container()) {
            stationServiceGraph->RemoveFromContainer();
        }
        return;
    }
    Veldra::Debug::Log("Debugging station {0}.", value->ToString());
    // Empties the graph so that the new station's history does not continue the previous one's.
    stationServiceGraph->Clear();
}
