// Touches on a station, handed to the line-drawing gesture.

#include "simulation/City.h"
#include "simulation/Station.h"
#include "simulation/network/LineEditing.h"

void Station::HandleTouchBegan(Vector2 screenPosition) {
    if (ILineEditor* editor = city->LineEditor()) {
        editor->HandleStationTouchBegan(*this, screenPosition);
    }
}

void Station::HandleTouchOver() {
    if (ILineEditor* editor = city->LineEditor()) {
        editor->HandleStationTouchOver(*this);
    }
}

void Station::HandleTouchOut() {
    if (ILineEditor* editor = city->LineEditor()) {
        editor->HandleStationTouchOut(*this);
    }
}
