#pragma once
// What the network and the stations ask of the line-drawing gestures, which are built above them: a touch on a
// station, an end bar or a link starts an edit, and the finger entering and leaving stations drives it. The
// application installs the running game's line builder; without one (menu and preview cities) touches start
// nothing. Main thread only.

#include "engine/Vector2.h"

class Link;
class Station;
class Terminator;

class ILineEditor {
public:
    virtual ~ILineEditor() = default;
    // `point` in city coordinates.
    virtual void HandleTerminatorTouchBegan(Terminator& bar, Vector2 point) = 0;

    // The touches below. An editor that does not take them keeps these defaults, which ignore them.
    // The line builder's middle edit from `link`, `point` in city coordinates.
    virtual void HandleLinkTouchBegan(Link&, Vector2) {}
    // A press on a station (`screenPosition` on the screen), and the finger entering and leaving one.
    virtual void HandleStationTouchBegan(Station&, Vector2) {}
    virtual void HandleStationTouchOver(Station&) {}
    virtual void HandleStationTouchOut(Station&) {}
};

namespace LineEditing {
// Not owned; tests put the previous one back. Null: none.
void Install(ILineEditor* editor);
ILineEditor* Installed();
} // namespace LineEditing
