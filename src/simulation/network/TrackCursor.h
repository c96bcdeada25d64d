#pragma once
// A track position with a heading that walks the chain of track pieces: by a distance along the tracks
// (Move) or to the point at a straight-line distance (MoveAlongChord). Positive distances go against the
// heading, towards the rear of a train whose cursor faces its running direction. At a dead end Move turns
// back; MoveAlongChord extrapolates along the last piece. A move off its piece records its path in a list of
// its thread's (base/ScratchList.h: reused, so moves allocate nothing once it has grown).

#include "base/ScratchList.h"
#include "content/LineDirection.h"
#include "simulation/network/DirectedTrack.h"
#include "simulation/network/Track.h"

#include <vector>

class TrackCursor {
public:
    TrackCursor(const TrackPosition& origin, LineDirection heading) : cursor(origin), direction(heading) {}

    const TrackPosition& Position() const { return cursor; }
    LineDirection Direction() const { return direction; }

    // `lastKnownTrack`: where the thing behind the cursor was last; on a mothballed link the move retraces the
    // path from there instead of following joints that may be gone. `continuousOnly` stops at a joint a
    // train cannot run through (the position then lies past the piece's end).
    // Inline for a move that stays on the cursor's piece (most moves of a running train's cars): it ends where
    // the walk below would end at its first step, and it needs no path list.
    TrackPosition Move(float distance, const DirectedTrack& lastKnownTrack, bool continuousOnly) {
        if (Track* track = cursor.GetTrack()) {
            float a = direction == LineDirection::FORWARDS ? cursor.TrackDistance() - distance
                                                           : cursor.TrackDistance() + distance;
            if (!(a < 0.0f) && !(a > track->Length())) {
                cursor = TrackPosition(track, a);
                return cursor;
            }
        }
        return MoveOffPiece(distance, lastKnownTrack, continuousOnly);
    }
    TrackPosition MoveAlongChord(float length, const DirectedTrack& lastKnownTrack);
    // The same with the cursor's point already worked out by the caller (Position().Position()).
    TrackPosition MoveAlongChord(float length, const DirectedTrack& lastKnownTrack, Vector2 origin);

private:
    // Pieces the chord walk visits at most (a loop of pieces all inside the chord's circle would go round for ever).
    static constexpr int MaxChordSteps = 1 << 16;
    // How near (squared) a piece's end must come to the next one's for the two to join on.
    static constexpr float JoinToleranceSquared = 1.0f;

    struct PathTag;
    using PathList = ScratchList<DirectedTrack, PathTag>;

    // The directed pieces from `chainEnd` up to the cursor's piece in the cursor's heading, nearest last, into
    // `chain`; empty when the walk would repeat a piece.
    void CreateChain(const DirectedTrack& chainEnd, std::vector<DirectedTrack>& chain) const;
    // Move, walking the pieces (and retracing the recorded path on a mothballed link) from the cursor's piece.
    TrackPosition MoveOffPiece(float distance, const DirectedTrack& lastKnownTrack, bool continuousOnly);
    void BuildChainIfMothballed(const DirectedTrack& lastKnownTrack, std::vector<DirectedTrack>& chain) const;
    static bool IsOnMothballedLink(const DirectedTrack& track);

    TrackPosition cursor;
    LineDirection direction;
};
