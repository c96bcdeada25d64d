/*
 * Labels trains and stations with their ids, draws the route network's hops, and marks one chosen
 * passenger by repainting it. StartDebugging places the labels and calls DrawConnections;
 * DebugPeep then switches between two views, hops with nobody followed or one highlighted
 * passenger without them. The original colour is held in peepColor as long as peep is set, so
 * letting a passenger go has to pass through RemoveDebugging. Map markers belong to the city's
 * debug view and the key hints to the overlay, and each list must be removed from the view that
 * made it.
 */
#include "app/devviews/DevPathfindView.h"

#include "app/devviews/DevViews.h"
#include "base/Constants.h"
#include "base/Debug.h"
#include "cityview/DebugView.h"
#include "simulation/City.h"
#include "simulation/Peep.h"
#include "simulation/Station.h"
#include "simulation/network/Line.h"
#include "simulation/network/Train.h"
#include "simulation/routes/AStarConnection.h"

#include <algorithm>
#include <string>
#include <vector>

DevPathfindView& DevPathfindView::Instance() {
    return DevViews::Instance().PathfindView();
}

void DevPathfindView::StartDebugging() {
    if (DebugView* overlay = DevViews::Instance().OverlayView()) {
        DevViews::WriteHints(*overlay,
                             {"PATHFIND MODE", "Press 'd' or unpause the game to leave pathfind mode.",
                              "Click on a peep to debug its pathfinding. Press - or + to show previous or next "
                              "pathfind."},
                             {30.0f, 15.0f, 0.0f}, menuMarkers);
    }
    if (!city) {
        return;
    }
    DebugView& view = city->GetDebugView();
    const Color32 black(0, 0, 0, 255);
    // The ids are placed once, where the trains stand at this moment, and do not follow them
    // afterwards.
    for (int l = 0; l < city->LineCount(); ++l) {
        const Line& line = *city->GetLine(l);
        for (int t = 0; t < line.TrainCount(); ++t) {
            const Train& train = *line.GetTrain(t);
            trainMarkers.push_back(view.SetText(train.FrontPosition(), std::to_string(train.Id()), black, 0));
        }
    }
    for (int i = 0; i < city->StationCount(); ++i) {
        const Station& station = *city->GetStation(i);
        stationMarkers.push_back(view.SetText(station.Position(), std::to_string(station.Id()), black, 0));
    }
    DrawConnections();
}

void DevPathfindView::DrawConnections() {
    if (!city) {
        return;
    }
    DebugView& view = city->GetDebugView();
    // Clears the previous set first, so the method can be called again at any time without
    // doubling the lines.
    DevViews::RemoveMarkers(&view, connectionMarkers);
    const Color32 grey(128, 128, 128, 255);
    std::vector<const Station*> ends;
    for (int i = 0; i < city->StationCount(); ++i) {
        const Station& station = *city->GetStation(i);
        // The station's hops grouped by the station they reach, in the order first met.
        ends.clear();
        // Several trains may serve the same pair of stations. Collecting the distinct ends first
        // gives one line per pair and direction, with the trains gathered in one label such as "1,
        // 2".
        for (int c = 0; c < station.ConnectionCount(); ++c) {
            const Station* end = station.GetConnection(c)->End();
            if (end && std::find(ends.begin(), ends.end(), end) == ends.end()) {
                ends.push_back(end);
            }
        }
        for (const Station* end : ends) {
            std::string trains;
            for (int c = 0; c < station.ConnectionCount(); ++c) {
                const AStarConnection& hop = *station.GetConnection(c);
                // A hop without a train adds nothing to the label, though its line is still drawn.
                if (hop.End() == end && hop.Train()) {
                    trains += (trains.empty() ? "" : ", ") + std::to_string(hop.Train()->Id());
                }
            }
            connectionMarkers.push_back(view.SetLine(station.Position(), end->Position(), grey, 0));
            // Keeps the labels of the two directions apart. For A at (0, 0) and B at (0, 100), the
            // label from A to B lands at (-20, 55) and the one from B to A at (20, 45), each on
            // its own side of the line.
            const float b = station.Position().y > end->Position().y ? 20.0f : -20.0f;
            connectionMarkers.push_back(
                view.SetText(station.Position() * 0.25f + end->Position() * 0.75f + Vector2(b, b), trains, grey, 0));
        }
    }
}

void DevPathfindView::StopDebugging() {
    DebugView* view = city ? &city->GetDebugView() : nullptr;
    DevViews::RemoveMarkers(view, trainMarkers);
    DevViews::RemoveMarkers(view, stationMarkers);
    DevViews::RemoveMarkers(DevViews::Instance().OverlayView(), menuMarkers);
    DevViews::RemoveMarkers(view, connectionMarkers);
    // Gives a followed passenger its own colour back, so the highlight does not outlast the mode.
    RemoveDebugging();
}

void DevPathfindView::DebugPeep(Peep& value) {
    // A second tap on the same passenger is the way back to the hops.
    if (&value == peep) {
        RemoveDebugging();
        DrawConnections();
        return;
    }
    if (peep) {
        RemoveDebugging();
    } else {
        // Only the first pick has hops to remove; when one passenger replaces another they are
        // already gone.
        DevViews::RemoveMarkers(city ? &city->GetDebugView() : nullptr, connectionMarkers);
    }
    peep = &value;
    Veldra::Debug::Log("Debugging peep {0}", value.Id());
    // Has to be read before the highlight is applied, and after RemoveDebugging has used the
    // colour saved for the previous passenger.
    peepColor = value.Color();
    const Color32 highlight = Constants::DEBUG_PEEP_HIGHLIGHT.ToColor32();
    value.SetColor(CircadianColor(highlight, highlight));
}

// Can be called with nobody followed. It does not bring the hops back; DebugPeep does that itself.
void DevPathfindView::RemoveDebugging() {
    if (peep) {
        peep->SetColor(peepColor);
        peep = nullptr;
    }
    DrawPathfind();
}

void DevPathfindView::DrawPathfind() {
    DevViews::RemoveMarkers(city ? &city->GetDebugView() : nullptr, cityDebugMarkers);
    DevViews::RemoveMarkers(DevViews::Instance().OverlayView(), overlayDebugMarkers);
}

// Must be called while the passenger can still be used, because RemoveDebugging sets its colour
// once more. Other passengers are ignored.
void DevPathfindView::HandlePeepDestroyed(const Peep& value) {
    if (&value == peep) {
        RemoveDebugging();
    }
}
