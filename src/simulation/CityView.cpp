/*
 * Holds the transform between city units and the screen and passes each change on to the city.
 * Changes of screen, zoom, origin or offset all end in ApplyZoom, which works out the scale and
 * position afresh, while MoveTo and Scroll alter only the position. On each of these paths the
 * city gets its new visible rectangle before the layer gets the transform. Questions about areas
 * go to CityViewAreas with a Frame of the view's current state.
 */
#include "simulation/CityView.h"

#include "base/BuildFlags.h"
#include "base/Constants.h"
#include "cityview/AppServices.h"
#include "cityview/CityLayer.h"
#include "content/CityDefinition.h"
#include "framework/Corvane.h"
#include "framework/FScreen.h"
#include "math/CardinalDirection.h"
#include "platform/Platform.h"
#include "simulation/City.h"
#include "simulation/CityViewAreas.h"
#include "simulation/DeviceClass.h"
#include "simulation/Game.h"

#include <algorithm>

// Fills the screen in layers, each overriding the one before: the engine's values, then the
// framework's size, then the application's aspect values. The order matters, because the
// application's ratio has to replace the one computed from the framework's size.
CityViewScreen CityViewScreen::Current() {
    // The engine's screen with the application's aspect rule, unless the framework and the application say
    // otherwise.
    CityViewScreen screen = CityViewAreas::EngineScreen();
    if (Corvane::screen) {
        screen.width = Corvane::screen->width;
        screen.height = Corvane::screen->height;
        screen.aspectRatio = screen.height > 0.0f ? screen.width / screen.height : CityView::DefaultAspectRatio;
    }
    if (const IAppServices* app = AppServices::Installed()) {
        screen.aspectRatio = app->AspectRatio();
        screen.aspectScale = app->AspectScale();
    }
    screen.isPhone = SimulationDevice::IsPhone();
    screen.isMobile = BuildFlags::IsMobile;
    // Without a platform the safe-area offsets keep their default of 0, so no edge is inset.
    if (Platform::HasInstance()) {
        const Platform& platform = Platform::Instance();
        screen.safeSouth = platform.GetSafeAreaOffset(CardinalDirection::SOUTH).y;
        screen.safeWest = platform.GetSafeAreaOffset(CardinalDirection::WEST).x;
        screen.safeEast = platform.GetSafeAreaOffset(CardinalDirection::EAST).x;
    }
    return screen;
}

CityView::CityView(City& viewed, const Game* owner, const CityViewScreen& viewScreen)
    : city(viewed), game(owner), screen(viewScreen) {
    // Constructing a view already acts on the city: its zoom scales, visible rectangle and layer
    // are set here.
    ApplyZoom();
}

void CityView::SetScreen(const CityViewScreen& value) {
    screen = value;
    ApplyZoom();
}

void CityView::SetZoom(float value) {
    zoom = value;
    ApplyZoom();
}

Vector2 CityView::Origin() const {
    return city.Origin();
}

// The city keeps the origin, and GetOffsetAtZoom reads it from there, so the position has to be
// worked out again after the change.
void CityView::SetOrigin(Vector2 value) {
    city.SetOrigin(value);
    ApplyZoom();
}

void CityView::SetOffset(Vector2 value) {
    offset = value;
    ApplyZoom();
}

// Sets both before applying, so the layer never shows the new zoom with the old offset.
void CityView::SetZoomAndOffset(float zoomValue, Vector2 offsetValue) {
    zoom = zoomValue;
    offset = offsetValue;
    ApplyZoom();
}

Vector2 CityView::ScreenToCity(Vector2 screenPosition) const {
    // The inverse of CityToScreen. At scale 0 there is no inverse, and the point comes back
    // unchanged instead of being divided by zero.
    return layerScale != 0.0f ? (screenPosition - layerPosition) / layerScale : screenPosition;
}

Vector2 CityView::CityToScreen(Vector2 cityPosition) const {
    return cityPosition * layerScale + layerPosition;
}

void CityView::ApplyZoom() {
    const float k = screen.aspectScale * zoom;
    layerScale = k;
    const Vector2 v = GetOffsetAtZoom(k);
    // The pan offset is in screen units and is not scaled. On a 1024 x 768 screen at scale 1,
    // origin (1, 0) and no offset, v is (512, 0) and the layer moves to (-512, 0), which puts city
    // x 512 at the screen centre.
    layerPosition = -(v * k + offset);
    canonicalPosition = layerPosition;
    UpdateZoomScales(zoom);
    city.SetVisibleRect(VisibleRect());
    ApplyToLayer();
}

// Zoom, origin and offset stay as they were, so the next ApplyZoom replaces this position with the
// one they give.
void CityView::MoveTo(Vector2 position, bool canonical) {
    layerPosition = -position * layerScale;
    if (canonical) {
        canonicalPosition = layerPosition;
    }
    city.SetVisibleRect(VisibleRect());
    ApplyToLayer();
}

// Leaves the canonical position alone, so it still marks where the view was before scrolling.
void CityView::Scroll(Vector2 delta) {
    layerPosition = layerPosition + delta;
    city.SetVisibleRect(VisibleRect());
    ApplyToLayer();
}

Vector2 CityView::GetOffsetAtZoom(float offsetZoom) const {
    const Vector2 origin = city.Origin();
    // `offsetZoom` is the full layer scale when ApplyZoom calls this, and it must not be 0. At
    // scale 2 a 1024 wide screen shows 512 units, so origin x 1 gives (2048 - 512) / 2 = 768, and
    // the right edge falls on 1024, the world's edge.
    return Vector2((Constants::TOTAL_WIDTH - NativeWidth() / offsetZoom) / 2.0f * origin.x,
                   (Constants::TOTAL_HEIGHT - NativeHeight() / offsetZoom) / 2.0f * origin.y);
}

void CityView::UpdateZoomScales(float cityZoom) {
    float stationScale = 1.0f;
    float peepScale = 1.0f;
    if (screen.isPhone && cityZoom < 1.0f && cityZoom > 0.0f) {
        // Stations win back half of what zooming out takes, up to 1.5, and passengers 0.7 of the
        // stations' gain. Zoom 0.8 gives 1.125 and 1.0875; from zoom 0.5 downwards they stay at
        // 1.5 and 1.35.
        stationScale = std::min(1.0f + (1.0f / cityZoom - 1.0f) * 0.5f, 1.5f);
        peepScale = 1.0f + 0.7f * (stationScale - 1.0f);
    }
    if (stationScale != city.StationZoomScale()) {
        city.SetStationZoomScale(stationScale);
    }
    city.SetPeepZoomScale(peepScale);
}

float CityView::NativeWidth() const {
    // A screen wider than 4:3 is cut to the width that fits its height, so 1536 x 768 counts as
    // 1024 wide. NativeHeight does the same for narrower screens, so at most one of the two
    // differs from the real size.
    return screen.aspectRatio > DefaultAspectRatio ? screen.height * DefaultAspectRatio : screen.width;
}

float CityView::NativeHeight() const {
    return screen.aspectRatio < DefaultAspectRatio ? screen.width / DefaultAspectRatio : screen.height;
}

// Made anew for each question, so the areas follow the current zoom and scale.
CityViewAreas::Frame CityView::MakeFrame() const {
    return CityViewAreas::Frame{city, game, screen, zoom, layerScale};
}

Rect CityView::GetLayerRectAtZoom(float atZoom) const {
    return CityViewAreas::GetLayerRectAtZoom(MakeFrame(), atZoom, city.Origin());
}

Rect CityView::GetLayerRectAtZoom(float atZoom, Vector2 atOrigin) const {
    return CityViewAreas::GetLayerRectAtZoom(MakeFrame(), atZoom, atOrigin);
}

Rect CityView::GetLayerRectAtTime(float time) const {
    return CityViewAreas::GetLayerRectAtTime(MakeFrame(), time, city.Origin());
}

Rect CityView::GetLayerRectAtTime(float time, Vector2 atOrigin) const {
    return CityViewAreas::GetLayerRectAtTime(MakeFrame(), time, atOrigin);
}

Rect CityView::GetPlayableArea(float time) const {
    return CityViewAreas::GetPlayableArea(MakeFrame(), time);
}

Rect CityView::GetCentrePlayableArea(float time) const {
    return CityViewAreas::GetCentrePlayableArea(MakeFrame(), time);
}

Rect CityView::GetSafeVisibleArea(float atZoom) const {
    return CityViewAreas::GetSafeVisibleArea(MakeFrame(), atZoom);
}

Rect CityView::GetPauseArea(float time) const {
    return CityViewAreas::GetPauseArea(MakeFrame(), time);
}

Rect CityView::GetClockArea(float time) const {
    return CityViewAreas::GetClockArea(MakeFrame(), time);
}

Rect CityView::VisibleRect() const {
    const float s = layerScale;
    const float w = screen.width / s;
    const float h = screen.height / s;
    // The layer moves opposite to the view, so the centre is the negated position over the scale.
    // At scale 2 and position (-200, 0), a 1024 wide screen is centred on x 100 and shows -156 to
    // 356.
    return Rect(-layerPosition.x / s - w / 2.0f, -layerPosition.y / s - h / 2.0f, w, h);
}

void CityView::SetFade(float value) {
    city.GetCityLayer().BackgroundLayer().SetAlpha(static_cast<int>(value * 255.0f));
}

void CityView::ApplyToLayer() {
    CityLayer& layer = city.GetCityLayer();
    // The layer takes the two factors separately; their product is `layerScale`, which the
    // conversions here use.
    layer.SetScale(zoom, screen.aspectScale);
    layer.SetPosition(layerPosition);
}
