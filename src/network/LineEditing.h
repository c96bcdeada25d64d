#pragma once
// What the network asks of the line-drawing gestures, which are built elsewhere: a touch on an end bar starts
// extending the line from there (or opening its loop). The game installs its line builder; without one (menu
// and preview cities, or before the gestures exist) touches on end bars start nothing. Main thread only.

#include "engine/Vector2.h"

class Terminator;

class ILineEditor {
public:
    virtual ~ILineEditor() = default;
    // `point` in city coordinates.
    virtual void HandleTerminatorTouchBegan(Terminator& bar, Vector2 point) = 0;
};

namespace LineEditing {
// Not owned; tests put the previous one back. Null: none.
void Install(ILineEditor* editor);
ILineEditor* Installed();
} // namespace LineEditing
