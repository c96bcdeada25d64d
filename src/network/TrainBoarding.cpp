// Boarding and alighting at a stop, timed by the music. Not built yet: the boarding work replaces this file.
// Until then a train standing at a stop stays there, nobody is scheduled, and a train never stops for
// passengers at a station it could run through.

#include "network/Train.h"

void Train::ScheduleAudioEvents(float) {
    // Boarding work: the state machine of one passenger pulse.
}

bool Train::WillAnyPeepsTransferAtStation(Station*, Station*) {
    // Boarding work: whether anyone would get on or off.
    return false;
}

int Train::RailcarSortDelegate(const Railcar* x, const Railcar* y) {
    int byRoom = y->ScheduledFreePeepCapacity() - x->ScheduledFreePeepCapacity();
    if (byRoom != 0) {
        return byRoom;
    }
    const Train* owner = x->GetTrain();
    int xi = -1;
    int yi = -1;
    for (int i = 0; owner && i < owner->RailcarCount(); ++i) {
        if (owner->GetRailcar(i) == x) {
            xi = i;
        }
        if (owner->GetRailcar(i) == y) {
            yi = i;
        }
    }
    return xi - yi;
}

bool Train::UpdateAtStop(const TimeInterval&) {
    // Boarding work: due alightings, boardings and car releases, then release or departure (LeaveStop).
    return true;
}
