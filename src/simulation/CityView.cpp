#include "simulation/CityView.h"

#include "base/BuildFlags.h"
#include "base/Constants.h"
#include "cityview/AppServices.h"
#include "content/CityDefinition.h"
#include "framework/Corvane.h"
#include "framework/FScreen.h"
#include "math/CardinalDirection.h"
#include "platform/Platform.h"
#include "simulation/City.h"
#include "simulation/DeviceClass.h"
#include "simulation/Game.h"

#include <algorithm>

namespace {

Vector2 Centre(const Rect& r) {
    return Vector2(r.x + r.width / 2.0f, r.y + r.height / 2.0f);
}

} // namespace

CityViewScreen CityViewScreen::Current() {
    CityViewScreen screen;
    if (Corvane::screen) {
        screen.width = Corvane::screen->width;
        screen.height = Corvane::screen->height;
    }
    if (const IAppServices* app = AppServices::Installed()) {
        screen.aspectRatio = app->AspectRatio();
        screen.aspectScale = app->AspectScale();
    }
    screen.isPhone = SimulationDevice::IsPhone();
    screen.isMobile = BuildFlags::IsMobile;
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

void CityView::SetOrigin(Vector2 value) {
    city.SetOrigin(value);
    ApplyZoom();
}

void CityView::SetOffset(Vector2 value) {
    offset = value;
    ApplyZoom();
}

void CityView::ApplyZoom() {
    const float k = screen.aspectScale * zoom;
    layerScale = k;
    const Vector2 v = GetOffsetAtZoom(k);
    layerPosition = -(v * k + offset);
    canonicalPosition = layerPosition;
    UpdateZoomScales(zoom);
    city.SetVisibleRect(VisibleRect());
}

void CityView::MoveTo(Vector2 position, bool canonical) {
    layerPosition = -position * layerScale;
    if (canonical) {
        canonicalPosition = layerPosition;
    }
    city.SetVisibleRect(VisibleRect());
}

void CityView::Scroll(Vector2 delta) {
    layerPosition = layerPosition + delta;
    city.SetVisibleRect(VisibleRect());
}

Vector2 CityView::GetOffsetAtZoom(float offsetZoom) const {
    const Vector2 origin = city.Origin();
    return Vector2((Constants::TOTAL_WIDTH - NativeWidth() / offsetZoom) / 2.0f * origin.x,
                   (Constants::TOTAL_HEIGHT - NativeHeight() / offsetZoom) / 2.0f * origin.y);
}

void CityView::UpdateZoomScales(float cityZoom) {
    float stationScale = 1.0f;
    float peepScale = 1.0f;
    if (screen.isPhone && cityZoom < 1.0f && cityZoom > 0.0f) {
        stationScale = std::min(1.0f + (1.0f / cityZoom - 1.0f) * 0.5f, 1.5f);
        peepScale = 1.0f + 0.7f * (stationScale - 1.0f);
    }
    if (stationScale != city.StationZoomScale()) {
        city.SetStationZoomScale(stationScale);
    }
    city.SetPeepZoomScale(peepScale);
}

float CityView::NativeWidth() const {
    return screen.aspectRatio > DefaultAspectRatio ? screen.height * DefaultAspectRatio : screen.width;
}

float CityView::NativeHeight() const {
    return screen.aspectRatio < DefaultAspectRatio ? screen.width / DefaultAspectRatio : screen.height;
}

Rect CityView::GetLayerRectAtZoom(float atZoom) const {
    return GetLayerRectAtZoom(atZoom, city.Origin());
}

Rect CityView::GetLayerRectAtZoom(float atZoom, Vector2 atOrigin) const {
    const float k = screen.aspectScale * atZoom;
    const float w = NativeWidth() / k;
    const float h = NativeHeight() / k;
    return Rect(atOrigin.x * (Constants::TOTAL_WIDTH - w) / 2.0f - w / 2.0f,
                atOrigin.y * (Constants::TOTAL_HEIGHT - h) / 2.0f - h / 2.0f, w, h);
}

Rect CityView::GetLayerRectAtTime(float time) const {
    return GetLayerRectAtTime(time, city.Origin());
}

Rect CityView::GetLayerRectAtTime(float time, Vector2 atOrigin) const {
    float atZoom = zoom;
    if (game) {
        atZoom = game->GetZoomAtTime(time < 0.0f ? city.Clock().Time() : time);
    }
    return GetLayerRectAtZoom(atZoom, atOrigin);
}

void CityView::ZoomAndScaleAt(float time, float& atZoom, float& scale) const {
    if (game) {
        atZoom = game->GetZoomAtTime(time < 0.0f ? city.Clock().Time() : time);
        scale = atZoom * screen.aspectScale;
    } else {
        atZoom = zoom;
        scale = layerScale;
    }
}

bool CityView::IsPlayableAreaLimited() const {
    return game && game->IsPlayableAreaLimited();
}

Rect CityView::PlayableAreaAtZoom(float atZoom) const {
    const Rect r = GetLayerRectAtZoom(atZoom, city.Origin());
    float w = 0.0f;
    float h = 0.0f;
    float k = 0.0f;
    float bottomInset = 0.0f;
    float west = 0.0f;
    float east = 0.0f;
    if (IsPlayableAreaLimited()) {
        w = r.width;
        h = r.height;
        k = atZoom;
        bottomInset = Constants::SAFE_AREA_BOTTOM_MARGIN.Get(screen.isMobile);
    } else {
        k = screen.aspectScale * atZoom;
        w = screen.width / k;
        h = screen.height / k;
        bottomInset = screen.safeSouth;
        west = screen.safeWest;
        east = screen.safeEast;
    }
    const bool sandbox = game && game->Mode() == GameMode::SANDBOX;
    const float leftUi =
        sandbox ? Constants::UI_SIZE_LEFT_SANDBOX.Get(screen.isMobile) : Constants::UI_SIZE_LEFT.Get(screen.isMobile);
    const float rightUi =
        sandbox ? Constants::UI_SIZE_RIGHT_SANDBOX.Get(screen.isMobile) : Constants::UI_SIZE_RIGHT.Get(screen.isMobile);
    const float left = (west + leftUi) / k + PlayableMargin;
    const float right = (rightUi - east) / k + PlayableMargin;
    const float bottom = bottomInset / k + PlayableMargin;
    const Vector2 c = Centre(r);
    return Rect(c.x - w / 2.0f + left, c.y - h / 2.0f + bottom, w - left - right, h - bottom - PlayableMargin);
}

Rect CityView::GetPlayableArea(float time) const {
    float atZoom = 0.0f;
    float scale = 0.0f;
    ZoomAndScaleAt(time, atZoom, scale);
    if (screen.isMobile) {
        // Inside the view now and inside the view at the end of the zoom-out.
        const Rect now = PlayableAreaAtZoom(atZoom);
        const Rect end = PlayableAreaAtZoom(city.Definition().EndZoom());
        return Rect::MinMax(std::max(now.xMin(), end.xMin()), std::max(now.yMin(), end.yMin()),
                            std::min(now.xMax(), end.xMax()), std::min(now.yMax(), end.yMax()));
    }
    const Rect r = GetLayerRectAtTime(time, city.Origin());
    float w = r.width - 130.0f;
    float h = r.height;
    if (!IsPlayableAreaLimited()) {
        h = screen.height / scale;
        w = screen.width / scale - 130.0f;
    }
    const Vector2 c = Centre(r);
    return Rect(c.x - w / 2.0f, c.y - h / 2.0f + 120.0f / atZoom, w - 90.0f, h - (120.0f / atZoom + 65.0f));
}

Rect CityView::GetCentrePlayableArea(float time) const {
    const Rect r = GetLayerRectAtTime(time, city.Origin());
    return Rect(r.x + r.width / 4.0f, r.y + r.height / 4.0f, r.width / 2.0f, r.height / 2.0f);
}

Rect CityView::GetSafeVisibleArea(float atZoom) const {
    const float k = screen.aspectScale * atZoom;
    const float w = screen.width / k;
    const float h = screen.height / k;
    const Vector2 c = Centre(GetLayerRectAtZoom(atZoom));
    return Rect(c.x - w / 2.0f, c.y - h / 2.0f, w, h);
}

Rect CityView::GetPauseArea(float time) const {
    float atZoom = 0.0f;
    float scale = 0.0f;
    ZoomAndScaleAt(time, atZoom, scale);
    const Rect r = GetLayerRectAtTime(time, city.Origin());
    float w = r.width;
    float h = r.height;
    const float side = (screen.isMobile ? 80.0f : 110.0f) / atZoom;
    float width = side;
    if (!IsPlayableAreaLimited()) {
        w = screen.width / scale;
        h = screen.height / scale;
        width = side + screen.safeWest / scale;
    }
    const Vector2 c = Centre(r);
    return Rect(c.x - w / 2.0f, c.y + h / 2.0f - side, width, side);
}

Rect CityView::GetClockArea(float time) const {
    float atZoom = 0.0f;
    float scale = 0.0f;
    ZoomAndScaleAt(time, atZoom, scale);
    const Rect r = GetLayerRectAtTime(time, city.Origin());
    float w = r.width;
    float h = r.height;
    float width = (screen.isMobile ? 220.0f : 280.0f) / atZoom;
    const float height = (screen.isMobile ? 100.0f : 110.0f) / atZoom;
    if (!IsPlayableAreaLimited()) {
        w = screen.width / scale;
        h = screen.height / scale;
        width -= screen.safeEast / scale;
    }
    const Vector2 c = Centre(r);
    return Rect(c.x + w / 2.0f - width, c.y + h / 2.0f - height, width, height);
}

Rect CityView::VisibleRect() const {
    const float s = layerScale;
    const float w = screen.width / s;
    const float h = screen.height / s;
    return Rect(-layerPosition.x / s - w / 2.0f, -layerPosition.y / s - h / 2.0f, w, h);
}
