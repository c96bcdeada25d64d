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
    // An editor that does not take the touches below ignores them.
    // `screenPosition` on the screen.
    virtual void HandleStationTouchBegan(Station& station, Vector2 screenPosition) {
        (void)station;
        (void)screenPosition;
    }
    // `point` in city coordinates.
    virtual void HandleLinkTouchBegan(Link& link, Vector2 point) {
        (void)link;
        (void)point;
    }
    virtual void HandleStationTouchOver(Station& station) { (void)station; }
    virtual void HandleStationTouchOut(Station& station) { (void)station; }
};

namespace LineEditing {
// Not owned; tests put the previous one back. Null: none.
void Install(ILineEditor* editor);
ILineEditor* Installed();
} // namespace LineEditing
