/*
 * Runs the life of an error marker. Show only marks the error visible and starts the delay; the
 * sprite, the sound and the asset alert come from DoShow, which Update calls once the delay has
 * run out. Update then plays the appearance animation by writing a scale and an alpha that
 * ApplyMarker copies to the sprite. Hide undoes all this and leaves the error inactive, so that
 * the next Update returns false and the owner can drop it.
 */
#include "simulation/network/LinkError.h"

#include "base/Debug.h"
#include "content/CityDefinition.h"
#include "engine/Easing.h"
#include "engine/Engine.h"
#include "simulation/City.h"
#include "simulation/Station.h"
#include "simulation/common/ICityGame.h"
#include "simulation/common/SimulationAudio.h"
#include "simulation/common/TimeInterval.h"
#include "simulation/network/Link.h"

#include <algorithm>

LinkError::~LinkError() = default;

Vector2 LinkError::Position() const {
    return station ? station->Position() : position;
}

void LinkError::Show(City&) {
    if (isVisible) {
        return;
    }
    isActive = true;
    isVisible = true;
    // With the default delay of 0 the marker still waits for the next Update, which finds the
    // timer at 0, takes off the frame time and calls DoShow.
    visibilityTimer = visibilityDelay;
    Veldra::Debug::Log("Showing error {0}, station {1} on frame {2}", KindName(), station ? station->Id() : -1,
                       Engine::Get().Time().FrameCount());
}

void LinkError::Hide(City& city) {
    // Cleared even when the error was never visible, so that an error kept back by the system is
    // dropped too.
    isActive = false;
    if (!isVisible) {
        return;
    }
    isVisible = false;
    // The alert is lowered only if DoShow raised it, so an error hidden during its delay leaves
    // the alert alone. This has to be read before markerShown is cleared below.
    if (markerShown && assetType != AssetType::None) {
        if (ICityGame* game = city.Game()) {
            game->SetAssetAlert(assetType, false);
        }
    }
    markerShown = false;
    tweenTime = -1.0f;
    Release();
    OnHide(city);
    Veldra::Debug::Log("Hiding error {0}, station {1} on frame {2}", KindName(), station ? station->Id() : -1,
                       Engine::Get().Time().FrameCount());
}

bool LinkError::Update(City& city, const TimeInterval& time) {
    // An active error that is not visible stays in the list without running its timer or
    // animation.
    if (!isVisible) {
        return isActive;
    }
    if (visibilityTimer >= 0.0f) {
        visibilityTimer -= time.Delta();
        if (visibilityTimer <= 0.0f) {
            // A negative timer means "not waiting", which keeps DoShow from running again on later
            // frames.
            visibilityTimer = -1.0f;
            DoShow(city);
        }
    }
    // Each phase starts at the scale where the one before ends: 0 to 1, 1 to 1.5, then 1.5 back to
    // 1. At 0.285 s, for instance, the overshoot is half way through its 0.07 s. Alpha follows the
    // scale only while growing, so a scale of 0.5 gives alpha 127.
    if (tweenTime >= 0.0f) {
        tweenTime += time.Delta();
        constexpr float growEnd = 0.25f;
        constexpr float overshootEnd = 0.32f;
        constexpr float settleEnd = 0.82f;
        if (tweenTime < growEnd) {
            markerScale = Easing::SineIn(tweenTime / growEnd);
            markerAlpha = static_cast<int>(markerScale * 255.0f);
        } else if (tweenTime < overshootEnd) {
            markerAlpha = 255;
            markerScale = 1.0f + 0.5f * Easing::SineOut((tweenTime - growEnd) / (overshootEnd - growEnd));
        } else if (tweenTime < settleEnd) {
            markerAlpha = 255;
            markerScale = 1.5f - 0.5f * Easing::ElasticOut((tweenTime - overshootEnd) / (settleEnd - overshootEnd));
        } else {
            tweenTime = -1.0f; // the last scale stays
        }
        ApplyMarker();
    }
    return true;
}

// Errors without a related asset, such as NoPlatformAvailable and DuplicateStation, come up
// without sound or alert.
void LinkError::DoShow(City& city) {
    if (assetType != AssetType::None) {
        SimulationAudioEvent event;
        event.type = AudioEventType::LineError;
        event.dspTime = city.AudioDspTime();
        event.clockTime = city.Clock().Time();
        event.gain = 1.0f;
        event.pan = city.GetPan(Position());
        city.ScheduleAudioEvent(event);
    }
    if (assetType != AssetType::None) {
        if (ICityGame* game = city.Game()) {
            game->SetAssetAlert(assetType, true);
        }
    }
    markerShown = true;
    // Zeroed before ApplyMarker so that a marker shown again does not appear at its old size
    // before the animation starts.
    markerScale = 0.0f;
    markerAlpha = 0;
    if (!buster || !buster->IsOnStage()) {
        // A marker released by an earlier hide comes back new, in today's colours.
        buster = std::make_unique<BusterSprite>(city.GetCityLayer(), city.Definition().GetTheme());
    }
    ApplyMarker();
    OnShow(city);
    tweenTime = 0.0f;
}

// Timer, animation and visibility are left as they are, so reporting the same problem again moves
// the marker without restarting it.
void LinkError::Update(const LinkError& other) {
    station = other.station;
    position = other.position;
    UpdatePosition();
}

void LinkError::UpdatePosition() {
    if (buster) {
        buster->SetPosition(Position());
    }
}

void LinkError::ApplyMarker() {
    if (buster) {
        buster->SetScale(markerScale);
        buster->SetAlpha(markerAlpha);
        buster->SetPosition(Position());
    }
}

void LinkError::HandleThemeChanged(const Theme* theme) {
    if (buster) {
        buster->HandleThemeChanged(theme);
    }
}

void LinkError::Release() {
    if (buster) {
        buster->Release();
    }
}

Vector2 NoPlatformAvailable::Position() const {
    Link* owner = GetLink();
    if (!owner || !station) {
        return LinkError::Position();
    }
    float length = owner->Length();
    // The marker sits 40 percent along the link, at most 100 units from the station: a link of 200
    // gives 80, one of 400 gives 100 instead of 160. For the end station this is measured back
    // from the end, so 400 gives 300.
    float d = std::min(ErrorDistanceFromStation * length, MaxErrorDistanceFromStation);
    if (station == owner->End().GetStation()) {
        // A station that is at neither stop while the link's end is still free is treated as the
        // end station.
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
