#include "simulation/CityViewAreas.h"

#include "base/BuildFlags.h"
#include "base/Constants.h"
#include "content/CityDefinition.h"
#include "engine/Engine.h"
#include "simulation/City.h"
#include "simulation/ICityGame.h"

#include <algorithm>

namespace CityViewAreas {
namespace {

constexpr float DefaultAspectRatio = 4.0f / 3.0f;
constexpr float PlayableInset = 81.0f;

struct ScreenSize {
    float width;
    float height;
    float aspectRatio;
    float aspectScale;
};

// The application's own rule: the scale that fits 1024 x 768 into the screen.
ScreenSize Screen() {
    IEngineScreen& screen = Engine::Get().Screen();
    float w = static_cast<float>(std::max(1, screen.Width()));
    float h = static_cast<float>(std::max(1, screen.Height()));
    float ratio = w / h;
    return {w, h, ratio, ratio > 1.3333334f ? h / 768.0f : w / 1024.0f};
}

float ZoomAt(const City& city, float time) {
    ICityGame* game = city.Game();
    if (!game) {
        return 1.0f;
    }
    return game->GetZoomAtTime(time < 0.0f ? city.Clock().Time() : time);
}

bool IsLimited(const City& city) {
    return city.Game() && city.Game()->IsPlayableAreaLimited();
}

Rect PlayableAreaAtZoom(const City& city, float zoom) {
    ScreenSize screen = Screen();
    Rect r = GetLayerRectAtZoom(city, zoom);
    float w, h, k, bottomInset;
    if (IsLimited(city)) {
        w = r.width;
        h = r.height;
        k = zoom;
        bottomInset = Constants::SAFE_AREA_BOTTOM_MARGIN;
    } else {
        k = screen.aspectScale * zoom;
        w = screen.width / k;
        h = screen.height / k;
        bottomInset = 0.0f;
    }
    bool sandbox = city.Game() && city.Game()->Mode() == GameMode::SANDBOX;
    float leftSize = sandbox ? Constants::UI_SIZE_LEFT_SANDBOX : Constants::UI_SIZE_LEFT;
    float rightSize = sandbox ? Constants::UI_SIZE_RIGHT_SANDBOX : Constants::UI_SIZE_RIGHT;
    float left = leftSize / k + PlayableInset;
    float right = rightSize / k + PlayableInset;
    float bottom = bottomInset / k + PlayableInset;
    Vector2 c = r.Center();
    return Rect(c.x - w / 2.0f + left, c.y - h / 2.0f + bottom, w - left - right, h - bottom - PlayableInset);
}

} // namespace

Rect GetLayerRectAtZoom(const City& city, float zoom) {
    ScreenSize screen = Screen();
    float w = screen.width;
    float h = screen.height;
    if (screen.aspectRatio > DefaultAspectRatio) {
        w = screen.height * DefaultAspectRatio;
    } else if (screen.aspectRatio < DefaultAspectRatio) {
        h = screen.width / DefaultAspectRatio;
    }
    w /= screen.aspectScale * zoom;
    h /= screen.aspectScale * zoom;
    Vector2 origin = city.Origin();
    return Rect(origin.x * (Constants::TOTAL_WIDTH - w) / 2.0f - w / 2.0f,
                origin.y * (Constants::TOTAL_HEIGHT - h) / 2.0f - h / 2.0f, w, h);
}

Rect GetLayerRectAtTime(const City& city, float time) {
    return GetLayerRectAtZoom(city, ZoomAt(city, time));
}

Rect GetPlayableArea(const City& city, float time) {
    float zoom = ZoomAt(city, time);
    if (BuildFlags::IsMobile && city.Game()) {
        Rect a = PlayableAreaAtZoom(city, zoom);
        Rect b = PlayableAreaAtZoom(city, city.Definition().EndZoom());
        return Rect::MinMax(std::max(a.xMin(), b.xMin()), std::max(a.yMin(), b.yMin()), std::min(a.xMax(), b.xMax()),
                            std::min(a.yMax(), b.yMax()));
    }
    ScreenSize screen = Screen();
    float scale = zoom * screen.aspectScale;
    Rect r = GetLayerRectAtTime(city, time);
    float w = r.width - 130.0f;
    float h = r.height;
    if (!IsLimited(city)) {
        h = screen.height / scale;
        w = screen.width / scale - 130.0f;
    }
    Vector2 c = r.Center();
    return Rect(c.x - w / 2.0f, c.y - h / 2.0f + 120.0f / zoom, w - 90.0f, h - (120.0f / zoom + 65.0f));
}

Rect GetCentrePlayableArea(const City& city, float time) {
    Rect r = GetLayerRectAtTime(city, time);
    return Rect(r.x + r.width / 4.0f, r.y + r.height / 4.0f, r.width / 2.0f, r.height / 2.0f);
}

Rect GetPauseArea(const City& city, float time) {
    float zoom = ZoomAt(city, time);
    ScreenSize screen = Screen();
    float scale = zoom * screen.aspectScale;
    Rect r = GetLayerRectAtTime(city, time);
    float w = r.width;
    float h = r.height;
    float side = (BuildFlags::IsMobile ? 80.0f : 110.0f) / zoom;
    if (!IsLimited(city)) {
        w = screen.width / scale;
        h = screen.height / scale;
    }
    Vector2 c = r.Center();
    return Rect(c.x - w / 2.0f, c.y + h / 2.0f - side, side, side);
}

Rect GetClockArea(const City& city, float time) {
    float zoom = ZoomAt(city, time);
    ScreenSize screen = Screen();
    float scale = zoom * screen.aspectScale;
    Rect r = GetLayerRectAtTime(city, time);
    float w = r.width;
    float h = r.height;
    float width = (BuildFlags::IsMobile ? 220.0f : 280.0f) / zoom;
    float height = (BuildFlags::IsMobile ? 100.0f : 110.0f) / zoom;
    if (!IsLimited(city)) {
        w = screen.width / scale;
        h = screen.height / scale;
    }
    Vector2 c = r.Center();
    return Rect(c.x + w / 2.0f - width, c.y + h / 2.0f - height, width, height);
}

} // namespace CityViewAreas
