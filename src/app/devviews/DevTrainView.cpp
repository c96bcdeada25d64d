/*
 * Holds the train picked for examination and the ids of two groups of overlay markers, the menu's
 * and the connections', which come and go separately on the shared overlay view of DevViews.
 */
#include "app/devviews/DevTrainView.h"

#include "app/devviews/DevViews.h"
#include "cityview/DebugView.h"
#include "simulation/network/Train.h"

DevTrainView& DevTrainView::Instance() {
    return DevViews::Instance().TrainView();
}

void DevTrainView::StartDebugging() {
    if (DebugView* overlay = DevViews::Instance().OverlayView()) {
        DevViews::WriteHints(*overlay,
                             {"CONNECTION MODE", "Press 't' to leave connection mode.",
                              "Click on a train to examine its connection estimates."},
                             {30.0f, 15.0f, 0.0f}, menuMarkers);
    }
}

void DevTrainView::StopDebugging() {
    // Letting the train go also clears its connection markers, so only the menu's are left to
    // remove.
    SetTrain(nullptr);
    DevViews::RemoveMarkers(DevViews::Instance().OverlayView(), menuMarkers);
}

void DevTrainView::Update() {
    if (GetTrain()) {
        DrawConnections();
    }
}

void DevTrainView::DrawConnections() {
    // The estimates are not drawn: only the markers of an earlier drawing are taken away.
    DevViews::RemoveMarkers(DevViews::Instance().OverlayView(), connectionMarkers);
}

void DevTrainView::SetTrain(Train* value) {
    train = value;
    // Pointer and watch change together, because GetTrain returns the pointer only while the watch
    // is alive.
    trainWatch = value ? value->Watch() : LifeWatch();
    if (!value) {
        DevViews::RemoveMarkers(DevViews::Instance().OverlayView(), connectionMarkers);
    }
}
