#pragma once
// What the network and the stations ask of the line editing: a touch on a station, an end bar or a link starts
// an edit in the line builder, and the finger entering and leaving stations drives it; a touch on a line goes to
// the station editor while the game is in its station-edit mode; an upgrade dragged over a line highlights it.
// The game's LineBuilder implements it. A city asks the editor its services name (City::LineEditor), else the
// one the application installs for the running game; without one (menu and preview cities) touches start
// nothing. Main thread only.

#include "engine/Vector2.h"

class Line;
class Link;
class Station;
class Terminator;

class ILineEditor {
public:
    virtual ~ILineEditor() = default;
    // `point` in city coordinates.
    virtual void HandleTerminatorTouchBegan(Terminator& bar, Vector2 point) = 0;

    // The touches on lines. An editor that edits no lines keeps these defaults, which ignore them.
    // The line builder's middle edit from `link`, `point` in city coordinates.
    virtual void HandleLinkTouchBegan(Link&, Vector2) {}
    // The game is in its station-edit mode: a touched link goes to the station editor instead.
    virtual bool IsStationEditModeActive() const { return false; }
    virtual void HandleStationEditorLinkTouchBegan(Link&) {}
    // The upgrade drag passing over (out of) a line.
    virtual void HandleLineTouchOver(Line&) {}
    virtual void HandleLineTouchOut(Line&) {}
    // A touch on a line that the city does not let the player edit: the game's tip about permanent lines.
    virtual void HandleAttemptMovePermanentLine() {}
    // Whether a gesture is editing this line now (its station highlights stay while it does).
    virtual bool IsEditingLine(const Line&) const { return false; }
    // A press on a station (`screenPosition` on the screen), and the finger entering and leaving one.
    virtual void HandleStationTouchBegan(Station&, Vector2) {}
    virtual void HandleStationTouchOver(Station&) {}
    virtual void HandleStationTouchOut(Station&) {}

    // The gesture as the game's touch routing drives it: whether an edit runs, the finger's movement (screen
    // position), and the end or cancellation of the touch (false when nothing was edited or the edit failed).
    virtual bool IsBuilding() const { return false; }
    virtual void HandleTouchMove(Vector2) {}
    virtual bool HandleTouchEnded() { return false; }
    virtual bool HandleTouchCanceled() { return false; }
    // Whether the lines of slot `index` may be touched (scripted examples allow only some).
    virtual bool IsAllocatedLine(int) const { return true; }
};

namespace LineEditing {
// Not owned; tests put the previous one back. Null: none.
void Install(ILineEditor* editor);
ILineEditor* Installed();
} // namespace LineEditing
