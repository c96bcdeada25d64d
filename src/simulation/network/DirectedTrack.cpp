/*
 * Steps between track pieces and finds places on them for something running either way. BACKWARDS
 * swaps the next and previous piece and keeps the direction in the result; a null directed track
 * gives null neighbours and a default position.
 */
#include "simulation/network/DirectedTrack.h"

#include "base/Debug.h"
#include "base/Format.h"

DirectedTrack DirectedTrack::NextTrack() const {
    if (!track) {
        return Null();
    }
    return CreateDirectedTrack(direction == LineDirection::FORWARDS ? track->NextTrack() : track->PreviousTrack());
}

DirectedTrack DirectedTrack::PreviousTrack() const {
    if (!track) {
        return Null();
    }
    return CreateDirectedTrack(direction == LineDirection::FORWARDS ? track->PreviousTrack() : track->NextTrack());
}

TrackPosition DirectedTrack::GetPosition(float distance) const {
    if (!track) {
        return TrackPosition();
    }
    // Measured from the far end when BACKWARDS: 2 along a piece of length 5 is position 3 on the
    // piece.
    return track->GetPosition(direction == LineDirection::BACKWARDS ? track->Length() - distance : distance);
}

int DirectedTrack::GetHashCode() const {
    Veldra::Debug::Assert(track != nullptr, "DirectedTrack: hash of the null directed track");
    if (!track) {
        return 0;
    }
    return direction == LineDirection::BACKWARDS ? -track->Id() : track->Id();
}

std::string DirectedTrack::ToString() const {
    return Veldra::FormatV("[DirectedTrack: Track={0}, Direction={1}]", track ? track->ToString() : std::string("null"),
                           direction == LineDirection::FORWARDS ? "FORWARDS" : "BACKWARDS");
}
