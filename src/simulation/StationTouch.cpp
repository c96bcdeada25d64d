// Touches on a station, handed to the line-drawing gesture.

#include "simulation/Station.h"
#include "simulation/network/LineEditing.h"

void Station::HandleTouchBegan(Vector2 screenPosition) {
    if (ILineEditor* editor = LineEditing::Installed()) {
        editor->HandleStationTouchBegan(*this, screenPosition);
    }
}

void Station::HandleTouchOver() {
    if (ILineEditor* editor = LineEditing::Installed()) {
        editor->HandleStationTouchOver(*this);
    }
}

void Station::HandleTouchOut() {
    if (ILineEditor* editor = LineEditing::Installed()) {
        editor->HandleStationTouchOut(*this);
    }
}
