/*
 * Tracks how an error on a link is displayed: Show starts a delay, the timed Update counts it down
 * and then turns the marker on, and Hide ends both. Position gives the place of the error.
 */
#include "editing/LinkError.h"

#include "base/Debug.h"
#include "engine/Engine.h"
#include "network/Link.h"
#include "simulation/Station.h"
#include "simulation/TimeInterval.h"

#include <algorithm>

Vector2 LinkError::Position() const {
    return station ? station->Position() : position;
}

void LinkError::Show(City&) {
    if (isVisible) {
        return;
    }
    isActive = true;
    isVisible = true;
    visibilityTimer = visibilityDelay;
    Veldra::Debug::Log("Showing error {0}, station {1} on frame {2}", KindName(), station ? station->Id() : -1,
                       Engine::Get().Time().FrameCount());
}

void LinkError::Hide(City& city) {
    // Cleared even when nothing is visible, because the timed Update then returns isActive.
    isActive = false;
    if (!isVisible) {
        return;
    }
    isVisible = false;
    markerShown = false;
    OnHide(city);
    Veldra::Debug::Log("Hiding error {0}, station {1} on frame {2}", KindName(), station ? station->Id() : -1,
                       Engine::Get().Time().FrameCount());
}

bool LinkError::Update(City& city, const TimeInterval& time) {
    if (!isVisible) {
        return isActive;
    }
    if (visibilityTimer >= 0.0f) {
        visibilityTimer -= time.Delta();
        if (visibilityTimer <= 0.0f) {
            // -1 fails the >= 0 test above, so OnShow runs just once after each Show.
            visibilityTimer = -1.0f;
            markerShown = true;
            OnShow(city);
        }
    }
    return true;
}

void LinkError::Update(const LinkError& other) {
    station = other.station;
    position = other.position;
}

Vector2 NoPlatformAvailable::Position() const {
    Link* owner = GetLink();
    if (!owner || !station) {
        return LinkError::Position();
    }
    float length = owner->Length();
    float d = std::min(ErrorDistanceFromStation * length, MaxErrorDistanceFromStation);
    // d counts from the start of the link. For a station at its end, it is turned round: with
    // length 100, 10 becomes 90. The same holds when the station is not at the start and the end
    // has none.
    if (station == owner->End().GetStation()) {
        d = length - d;
    } else if (station != owner->Start().GetStation() && !owner->End().GetStation()) {
        d = length - d;
    }
    TrackPosition at = owner->GetTrackPosition(d);
    if (at.IsNull()) {
        return LinkError::Position();
    }
    return at.Position();
}
