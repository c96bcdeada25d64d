/*
 * Computes, in city units, what the view shows and which parts are playable or covered by the
 * interface. Everything works on a Frame of city, game, screen and zoom, and nothing is kept
 * between calls. For the playable, pause and clock areas, a clock time becomes a zoom, the zoom
 * gives the 4:3 layer rectangle, and the centre of that rectangle places the result. Unless the
 * game limits the playable area, their extent comes from the whole screen instead of the 4:3 part.
 * The overloads that take a City build a Frame from the engine's screen and use the same formulas.
 */
#include "simulation/CityViewAreas.h"

#include "base/BuildFlags.h"
#include "base/Constants.h"
#include "content/CityDefinition.h"
#include "engine/Engine.h"
#include "simulation/City.h"
#include "simulation/CityView.h"
#include "simulation/common/ICityGame.h"

#include <algorithm>

namespace CityViewAreas {
namespace {

constexpr float DefaultAspectRatio = CityView::DefaultAspectRatio;
constexpr float PlayableInset = CityView::PlayableMargin;

// The zoom and the layer scale at clock time `time` (negative: now).
void ZoomAndScaleAt(const Frame& frame, float time, float& zoom, float& scale) {
    // With a game, the zoom is the game's own for that time and the scale follows from it. Without
    // one there is no zoom over time, so `time` is ignored and the frame's present zoom and scale
    // are used.
    if (frame.game) {
        zoom = frame.game->GetZoomAtTime(time < 0.0f ? frame.city.Clock().Time() : time);
        scale = zoom * frame.screen.aspectScale;
    } else {
        zoom = frame.zoom;
        scale = frame.layerScale;
    }
}

bool IsLimited(const Frame& frame) {
    // A frame without a game counts as not limited.
    return frame.game && frame.game->IsPlayableAreaLimited();
}

Rect PlayableAreaAtZoom(const Frame& frame, float zoom) {
    const CityViewScreen& screen = frame.screen;
    const Rect r = GetLayerRectAtZoom(frame, zoom, frame.city.Origin());
    float w = 0.0f;
    float h = 0.0f;
    float k = 0.0f;
    float bottomInset = 0.0f;
    float west = 0.0f;
    float east = 0.0f;
    // When limited, the extent is the 4:3 rectangle, the insets are scaled by the zoom alone, and
    // the west and east offsets stay 0. Otherwise the whole screen counts, with the platform's
    // offsets and the full scale.
    if (IsLimited(frame)) {
        w = r.width;
        h = r.height;
        k = zoom;
        bottomInset = Constants::SAFE_AREA_BOTTOM_MARGIN.Get(screen.isMobile);
    } else {
        k = screen.aspectScale * zoom;
        w = screen.width / k;
        h = screen.height / k;
        bottomInset = screen.safeSouth;
        west = screen.safeWest;
        east = screen.safeEast;
    }
    const bool sandbox = frame.game && frame.game->Mode() == GameMode::SANDBOX;
    const float leftUi =
        sandbox ? Constants::UI_SIZE_LEFT_SANDBOX.Get(screen.isMobile) : Constants::UI_SIZE_LEFT.Get(screen.isMobile);
    const float rightUi =
        sandbox ? Constants::UI_SIZE_RIGHT_SANDBOX.Get(screen.isMobile) : Constants::UI_SIZE_RIGHT.Get(screen.isMobile);
    const float left = (west + leftUi) / k + PlayableInset;
    // The east offset is subtracted because it points inwards when negative: -44 widens the right
    // inset by 44 points. The west offset is added for the same reason.
    const float right = (rightUi - east) / k + PlayableInset;
    const float bottom = bottomInset / k + PlayableInset;
    const Vector2 c = r.Center();
    // The corner is the bottom left, so the left and bottom insets move it, while the right and
    // top ones only shorten the size.
    return Rect(c.x - w / 2.0f + left, c.y - h / 2.0f + bottom, w - left - right, h - bottom - PlayableInset);
}

// Station placement's frame: the engine's screen, the city's game, zoom 1 (scale: the aspect scale) without one.
template <typename F> Rect WithEngineScreen(const City& city, F&& ask) {
    const CityViewScreen screen = EngineScreen();
    const Frame frame{city, city.Game(), screen, 1.0f, screen.aspectScale};
    return ask(frame);
}

} // namespace

// Example: 1920 x 1080 is wider than 4:3, so its aspect scale is 1080 / 768 = 1.40625, while 768 x
// 1024 gives 768 / 1024 = 0.75. The phone flag and the safe-area offsets keep their defaults here.
CityViewScreen EngineScreen() {
    IEngineScreen& engineScreen = Engine::Get().Screen();
    CityViewScreen screen;
    // At least 1 in each direction, so that neither the ratio nor the later divisions by the scale
    // meet a zero.
    screen.width = static_cast<float>(std::max(1, engineScreen.Width()));
    screen.height = static_cast<float>(std::max(1, engineScreen.Height()));
    screen.aspectRatio = screen.width / screen.height;
    // The application's own rule: the scale that fits 1024 x 768 into the screen.
    screen.aspectScale = screen.aspectRatio > 1.3333334f ? screen.height / 768.0f : screen.width / 1024.0f;
    screen.isMobile = BuildFlags::IsMobile;
    return screen;
}

// Fits the screen to 4:3, converts it to city units and shifts it within the world's free margin
// by the origin. For 1920 x 1080 at aspect scale 1.40625 and zoom 1, the fitted 1440 x 1080
// becomes 1024 x 768. Origin (1, 0) then gives x from 0 to 1024, ending at the world's edge. The
// zoom must not be 0.
Rect GetLayerRectAtZoom(const Frame& frame, float zoom, Vector2 origin) {
    const CityViewScreen& screen = frame.screen;
    float w = screen.width;
    float h = screen.height;
    if (screen.aspectRatio > DefaultAspectRatio) {
        w = screen.height * DefaultAspectRatio;
    } else if (screen.aspectRatio < DefaultAspectRatio) {
        h = screen.width / DefaultAspectRatio;
    }
    w /= screen.aspectScale * zoom;
    h /= screen.aspectScale * zoom;
    return Rect(origin.x * (Constants::TOTAL_WIDTH - w) / 2.0f - w / 2.0f,
                origin.y * (Constants::TOTAL_HEIGHT - h) / 2.0f - h / 2.0f, w, h);
}

Rect GetLayerRectAtTime(const Frame& frame, float time, Vector2 origin) {
    float zoom = 0.0f;
    float scale = 0.0f;
    ZoomAndScaleAt(frame, time, zoom, scale);
    return GetLayerRectAtZoom(frame, zoom, origin);
}

Rect GetPlayableArea(const Frame& frame, float time) {
    const CityViewScreen& screen = frame.screen;
    float zoom = 0.0f;
    float scale = 0.0f;
    ZoomAndScaleAt(frame, time, zoom, scale);
    // On mobile the result is the overlap of two areas, so a new station is clear of the interface
    // both now and once zoomed out. If x spans -400 to 400 now and -700 to 300 at the end, -400 to
    // 300 remains.
    if (screen.isMobile) {
        // Inside the view now and inside the view at the end of the zoom-out.
        const Rect now = PlayableAreaAtZoom(frame, zoom);
        const Rect end = PlayableAreaAtZoom(frame, frame.city.Definition().EndZoom());
        return Rect::MinMax(std::max(now.xMin(), end.xMin()), std::max(now.yMin(), end.yMin()),
                            std::min(now.xMax(), end.xMax()), std::min(now.yMax(), end.yMax()));
    }
    // Elsewhere fixed margins apply. For a limited 1024 x 768 view at zoom 1, centred on the
    // world, w is 894 and the result runs from (-447, -264) with size 804 x 583. Only the 120 at
    // the bottom grows as the view zooms out.
    const Rect r = GetLayerRectAtTime(frame, time, frame.city.Origin());
    float w = r.width - 130.0f;
    float h = r.height;
    if (!IsLimited(frame)) {
        h = screen.height / scale;
        w = screen.width / scale - 130.0f;
    }
    const Vector2 c = r.Center();
    return Rect(c.x - w / 2.0f, c.y - h / 2.0f + 120.0f / zoom, w - 90.0f, h - (120.0f / zoom + 65.0f));
}

// The middle half in each direction: a 1024 x 768 view gives 512 x 384 around the same centre.
// Interface and safe-area insets play no part.
Rect GetCentrePlayableArea(const Frame& frame, float time) {
    const Rect r = GetLayerRectAtTime(frame, time, frame.city.Origin());
    return Rect(r.x + r.width / 4.0f, r.y + r.height / 4.0f, r.width / 2.0f, r.height / 2.0f);
}

// A square in the top left corner of the view, 80 / 0.5 = 160 units a side on mobile at zoom 0.5.
// When the area is not limited, the west safe offset widens it but does not make it taller.
Rect GetPauseArea(const Frame& frame, float time) {
    const CityViewScreen& screen = frame.screen;
    float zoom = 0.0f;
    float scale = 0.0f;
    ZoomAndScaleAt(frame, time, zoom, scale);
    const Rect r = GetLayerRectAtTime(frame, time, frame.city.Origin());
    float w = r.width;
    float h = r.height;
    // Divided by the zoom alone, since the size belongs to the 1024 x 768 layout. The safe offset
    // is in screen points and needs the full scale.
    const float side = (screen.isMobile ? 80.0f : 110.0f) / zoom;
    float width = side;
    if (!IsLimited(frame)) {
        w = screen.width / scale;
        h = screen.height / scale;
        width = side + screen.safeWest / scale;
    }
    const Vector2 c = r.Center();
    return Rect(c.x - w / 2.0f, c.y + h / 2.0f - side, width, side);
}

Rect GetClockArea(const Frame& frame, float time) {
    const CityViewScreen& screen = frame.screen;
    float zoom = 0.0f;
    float scale = 0.0f;
    ZoomAndScaleAt(frame, time, zoom, scale);
    const Rect r = GetLayerRectAtTime(frame, time, frame.city.Origin());
    float w = r.width;
    float h = r.height;
    float width = (screen.isMobile ? 220.0f : 280.0f) / zoom;
    const float height = (screen.isMobile ? 100.0f : 110.0f) / zoom;
    if (!IsLimited(frame)) {
        w = screen.width / scale;
        h = screen.height / scale;
        // Subtracting widens the area when the east offset is negative. The x below is measured
        // back from the view's right edge, so the extra width reaches inwards.
        width -= screen.safeEast / scale;
    }
    const Vector2 c = r.Center();
    return Rect(c.x + w / 2.0f - width, c.y + h / 2.0f - height, width, height);
}

// The whole screen's extent at this zoom, not just its 4:3 part, around the centre of the 4:3
// rectangle. No inset is taken off.
Rect GetSafeVisibleArea(const Frame& frame, float zoom) {
    const float k = frame.screen.aspectScale * zoom;
    const float w = frame.screen.width / k;
    const float h = frame.screen.height / k;
    const Vector2 c = GetLayerRectAtZoom(frame, zoom, frame.city.Origin()).Center();
    return Rect(c.x - w / 2.0f, c.y - h / 2.0f, w, h);
}

Rect GetLayerRectAtZoom(const City& city, float zoom) {
    return WithEngineScreen(city, [&](const Frame& f) { return GetLayerRectAtZoom(f, zoom, city.Origin()); });
}

Rect GetLayerRectAtTime(const City& city, float time) {
    return WithEngineScreen(city, [&](const Frame& f) { return GetLayerRectAtTime(f, time, city.Origin()); });
}

// A negative time means now only if the city has a game; without one the frame's zoom of 1 holds
// for any time.
Rect GetPlayableArea(const City& city, float time) {
    return WithEngineScreen(city, [&](const Frame& f) { return GetPlayableArea(f, time); });
}

Rect GetCentrePlayableArea(const City& city, float time) {
    return WithEngineScreen(city, [&](const Frame& f) { return GetCentrePlayableArea(f, time); });
}

Rect GetPauseArea(const City& city, float time) {
    return WithEngineScreen(city, [&](const Frame& f) { return GetPauseArea(f, time); });
}

Rect GetClockArea(const City& city, float time) {
    return WithEngineScreen(city, [&](const Frame& f) { return GetClockArea(f, time); });
}

Rect GetSafeVisibleArea(const City& city, float zoom) {
    return WithEngineScreen(city, [&](const Frame& f) { return GetSafeVisibleArea(f, zoom); });
}

} // namespace CityViewAreas
