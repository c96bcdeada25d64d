#pragma once
// A track piece with a running direction: FORWARDS along its segment, BACKWARDS against it. A plain value;
// the piece belongs to its link. The null directed track has no piece and runs FORWARDS.

#include "content/LineDirection.h"
#include "simulation/network/Track.h"

#include <cstddef>
#include <functional>
#include <string>

class DirectedTrack {
public:
    DirectedTrack() = default;
    DirectedTrack(Track* onTrack, LineDirection runningDirection) : track(onTrack), direction(runningDirection) {}
    static DirectedTrack Null() { return DirectedTrack(); }

    Track* GetTrack() const { return track; }
    void SetTrack(Track* value) { track = value; }
    LineDirection Direction() const { return direction; }
    void SetDirection(LineDirection value) { direction = value; }
    bool IsNull() const { return track == nullptr; }
    void Reverse() {
        direction = direction == LineDirection::FORWARDS ? LineDirection::BACKWARDS : LineDirection::FORWARDS;
    }

    float Length() const { return track ? track->Length() : 0.0f; }
    Link* GetLink() const { return track ? track->GetLink() : nullptr; }
    // The neighbour in the running direction (NextTrack) or against it (PreviousTrack), same direction.
    DirectedTrack NextTrack() const;
    DirectedTrack PreviousTrack() const;
    // `distance` in the running direction from the piece's start in that direction.
    TrackPosition GetPosition(float distance) const;
    DirectedTrack CreateDirectedTrack(Track* other) const { return other ? DirectedTrack(other, direction) : Null(); }

    bool operator==(const DirectedTrack& other) const {
        return track ? (track == other.track && direction == other.direction) : other.track == nullptr;
    }
    // The piece's id, negated for BACKWARDS; requires a piece.
    int GetHashCode() const;
    std::string ToString() const;

private:
    Track* track = nullptr;
    LineDirection direction = LineDirection::FORWARDS;
};

template <> struct std::hash<DirectedTrack> {
    std::size_t operator()(const DirectedTrack& value) const noexcept {
        return value.IsNull() ? 0 : static_cast<std::size_t>(value.GetHashCode());
    }
};
