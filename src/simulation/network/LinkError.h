#pragma once
// A problem with a link shown as a marker while a line is drawn or edited: no free platform at a station, a
// tunnel or bridge that cannot be had, no free line, a station already on the line. Errors are kept per link by
// the city's LinkErrorSystem and matched by their exact kind (LinkError::Kind). The marker is kept as plain
// values (position, scale, alpha) and drawn by its marker sprite on the city layer. Main thread only.

#include "cityview/BusterSprite.h"
#include "content/AssetType.h"
#include "engine/Vector2.h"

#include <memory>
#include <string>
#include <typeindex>

class City;
class Theme;
class Link;
class Station;
class TimeInterval;

class LinkError {
public:
    static constexpr float DEFAULT_VISIBILITY_DELAY = 0.0f;

    virtual ~LinkError();
    LinkError(const LinkError&) = delete;
    LinkError& operator=(const LinkError&) = delete;

    // The kind that keys the error (exact class, never a base).
    std::type_index Kind() const { return typeid(*this); }
    virtual std::string KindName() const = 0;

    virtual Vector2 Position() const;
    virtual Vector2 PositionOffset() const { return {20.0f, 0.0f}; }
    virtual void OnShow(City&) {}
    virtual void OnHide(City&) {}

    void Show(City& city);
    void Hide(City& city);
    // False once the error is neither active nor visible: the system then drops it.
    bool Update(City& city, const TimeInterval& time);
    // Takes the other error's station and point, and re-places the marker.
    void Update(const LinkError& other);
    // Moves the marker, if any, to Position().
    void UpdatePosition();
    // Audio pulses change nothing of a marker.
    void Pulse() {}
    void HandleThemeChanged(const Theme* theme);
    // Takes the marker off the city.
    void Release();
    // The marker's sprites; null until the marker first comes up.
    const BusterSprite* Marker() const { return buster.get(); }

    bool IsActive() const { return isActive; }
    void SetIsActive(bool value) { isActive = value; }
    bool IsVisible() const { return isVisible; }
    // The marker is up (after the visibility delay): it grows from nothing to full size in 0.25 s, overshoots to
    // 1.5 by 0.32 s and settles back to 1 by 0.82 s.
    bool IsMarkerShown() const { return markerShown; }
    float MarkerScale() const { return markerScale; }
    int MarkerAlpha() const { return markerAlpha; }
    bool IsMarkerAnimating() const { return tweenTime >= 0.0f; }
    Station* GetStation() const { return station; }
    Link* GetLink() const { return link; }
    void SetLink(Link* value) { link = value; }
    AssetType RelatedAsset() const { return assetType; }

protected:
    void DoShow(City& city);

    LinkError(AssetType relatedAssetType, float delay) : visibilityDelay(delay), assetType(relatedAssetType) {}

    Station* station = nullptr; // not owned
    Vector2 position;

private:
    bool isActive = false;
    bool isVisible = false;
    bool markerShown = false;
    float visibilityDelay;
    float visibilityTimer = -1.0f;
    AssetType assetType;
    float tweenTime = -1.0f; // seconds into the marker's appearance; -1 when not running
    float markerScale = 0.0f;
    int markerAlpha = 0;
    std::unique_ptr<BusterSprite> buster;
    Link* link = nullptr; // set by the system when added
    void ApplyMarker();
};

// A crossing (tunnel or bridge) the link needs but cannot have; at the first point the link crosses the hull.
class NoCrossing : public LinkError {
public:
    explicit NoCrossing(Vector2 point) : LinkError(AssetType::Crossing, DEFAULT_VISIBILITY_DELAY) { position = point; }
    static std::type_index Type() { return typeid(NoCrossing); }
    std::string KindName() const override { return "NoCrossing"; }
};

// No free line slot for a new line.
class NoLine : public LinkError {
public:
    explicit NoLine(Vector2 point) : LinkError(AssetType::Line, DEFAULT_VISIBILITY_DELAY) { position = point; }
    static std::type_index Type() { return typeid(NoLine); }
    std::string KindName() const override { return "NoLine"; }
    Vector2 PositionOffset() const override { return {50.0f, 20.0f}; }
};

// Every platform the link could use at the station is taken.
class NoPlatformAvailable : public LinkError {
public:
    static constexpr float ErrorDistanceFromStation = 0.4f;
    static constexpr float MaxErrorDistanceFromStation = 100.0f;

    explicit NoPlatformAvailable(Station* at) : LinkError(AssetType::None, DEFAULT_VISIBILITY_DELAY) { station = at; }
    static std::type_index Type() { return typeid(NoPlatformAvailable); }
    std::string KindName() const override { return "NoPlatformAvailable"; }
    Vector2 Position() const override;
};

// The station is already on the line.
class DuplicateStation : public LinkError {
public:
    explicit DuplicateStation(Station* at) : LinkError(AssetType::None, DEFAULT_VISIBILITY_DELAY) { station = at; }
    static std::type_index Type() { return typeid(DuplicateStation); }
    std::string KindName() const override { return "DuplicateStation"; }
    Vector2 PositionOffset() const override { return {50.0f, 20.0f}; }
};
