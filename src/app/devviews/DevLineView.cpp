/*
 * Draws one line of the city, link by link, into the city's own debug view, while the key hints go
 * on the overlay. Update is the entry point: it drops a line that the city no longer lists,
 * applies the step, and has Redraw throw away the old markers and make new ones. SetLine only
 * records and logs the choice, so a new line appears at the next Update.
 */
#include "app/devviews/DevLineView.h"

#include "app/devviews/DevViews.h"
#include "base/Debug.h"
#include "cityview/DebugView.h"
#include "content/LinkState.h"
#include "math/Vector2Extensions.h"
#include "simulation/City.h"
#include "simulation/network/Line.h"
#include "simulation/network/Link.h"
#include "simulation/network/LinkConnection.h"
#include "simulation/network/LinkStop.h"

#include <cmath>
#include <string>

DevLineView& DevLineView::Instance() {
    return DevViews::Instance().LineView();
}

void DevLineView::StartDebugging() {
    Veldra::Debug::Log("DevLineView.StartDebugging");
    if (DebugView* overlay = DevViews::Instance().OverlayView()) {
        DevViews::WriteHints(*overlay,
                             {"LINE MODE", "Press 'y' to leave line mode.", "Press +/- to select the line to debug."},
                             {30.0f, 15.0f, 0.0f}, menuMarkers);
    }
}

void DevLineView::StopDebugging() {
    DevViews::RemoveMarkers(DevViews::Instance().OverlayView(), menuMarkers);
    DevViews::RemoveMarkers(city ? &city->GetDebugView() : nullptr, lineMarkers);
    SetLine(nullptr);
}

void DevLineView::SetLine(Line* value) {
    line = value;
    Veldra::Debug::Log("DevLineView: Switching line to {0}.",
                       value ? std::to_string(value->Index()) : std::string("null"));
}

void DevLineView::Update(int step) {
    if (!city) {
        return;
    }
    const int count = city->LineCount();
    // The search compares pointers and does not look inside the shown line, which may no longer
    // exist. Its index is kept for the stepping below.
    int shown = -1;
    for (int i = 0; i < count; ++i) {
        if (city->GetLine(i) == line) {
            shown = i;
        }
    }
    if (line && shown < 0) {
        SetLine(nullptr);
    }
    if (count > 0 && step != 0) {
        if (!line) {
            SetLine(city->GetLine(step > 0 ? 0 : count - 1));
        } else if (count >= 2) {
            SetLine(city->GetLine(((shown + step) % count + count) % count));
        }
    }
    // Runs without a step as well, so that changes in the links' states and connections show up.
    Redraw();
}

// Needs a city, which Update has checked. The old markers go first, so with no line chosen the
// view is simply left without them.
void DevLineView::Redraw() {
    DebugView& view = city->GetDebugView();
    DevViews::RemoveMarkers(&view, lineMarkers);
    if (!line) {
        return;
    }
    const Color32 black(0, 0, 0, 255);
    for (int i = 0; i < line->Count(); ++i) {
        const Link& link = *line->GetItem(i);
        const Vector2 s = link.Start().Position();
        const Vector2 e = link.End().Position();
        const Vector2 d = (e - s).Normalized();
        // Stops the stroke 10 units short of both stops, which leaves gaps between neighbouring
        // links. A link from (0, 0) to (100, 0) is drawn from (10, 0) to (90, 0).
        const Vector2 from = s + d * 10.0f;
        const Vector2 to = e - d * 10.0f;
        const bool mothballed = link.State() == LinkState::MOTHBALLED;
        lineMarkers.push_back(view.SetLine(from, to, mothballed ? Color32(128, 128, 128, 255) : black, 0));
        const Vector2 m = (s + e) * 0.5f;
        // Moves the labels off the stroke: sideways for links steeper than about 37 degrees, where
        // the unit direction's y passes 0.6, and along y for flatter ones.
        const Vector2 offset = std::fabs(d.y) > 0.6f ? Vector2(20.0f, 0.0f) : Vector2(0.0f, 20.0f);
        lineMarkers.push_back(
            view.SetText(m + offset, std::to_string(link.Id()) + " (" + EnumName(link.State()) + ")", black, 0));
        // Two strokes of 15 units run back from the midpoint, turned to either side of the link,
        // and form an arrowhead that points from start to end.
        for (float angle : {-30.0f, 30.0f}) {
            lineMarkers.push_back(
                view.SetLine(m, m - Vector2Extensions::GetRotatedVector(d * 15.0f, angle), link.Color(), 0));
        }
        // An end may have no connection, no other stop or no link there, and then gets no label.
        // On the link from 0 to 100 above, "prev" stands at 30 and "next" at 70, each nearer its
        // own end.
        if (const LinkConnection* connection = link.Start().Connection()) {
            if (const LinkStop* other = connection->GetOtherStop(&link.Start()); other && other->GetLink()) {
                lineMarkers.push_back(view.SetText((m + from) * 0.5f + offset,
                                                   "prev: " + std::to_string(other->GetLink()->Id()), black, 0));
            }
        }
        if (const LinkConnection* connection = link.End().Connection()) {
            if (const LinkStop* other = connection->GetOtherStop(&link.End()); other && other->GetLink()) {
                lineMarkers.push_back(view.SetText((m + to) * 0.5f + offset,
                                                   "next: " + std::to_string(other->GetLink()->Id()), black, 0));
            }
        }
    }
}
