/*
 * Turns the engine's pixel size into the framework's points. Resize chooses the orientation, the
 * resolution level and the scales and writes the scales into Corvane's statics; a size in points
 * is the pixel size times displayScaleInverse. Update compares the engine's size with the last one
 * recorded and, on a change, recomputes the dimensions at the existing scale and raises
 * SignalResize. The flag didJustResize joins the two: after a resize or a turn, the next
 * comparison is replaced by recording the size.
 */
#include "framework/FScreen.h"

#include "engine/Engine.h"
#include "framework/Corvane.h"

#include <algorithm>
#include <cmath>
#include <string>

float FScreen::loadingScaleModifier = 1.0f;
int FScreen::deviceOrientationOverride = 0;

namespace {
const char* OrientationName(int o) {
    switch (o) {
    case 1:
        return "Portrait";
    case 2:
        return "PortraitUpsideDown";
    case 3:
        return "LandscapeLeft";
    case 4:
        return "LandscapeRight";
    case 5:
        return "AutoRotation";
    default:
        return "Unknown";
    }
}
} // namespace

int FScreen::DeviceOrientation() {
    return deviceOrientationOverride;
}

namespace {
// The orientation the screen is in now: a desktop window reads as landscape when wider than high.
int ScreenOrientation() {
    IEngineScreen& s = Engine::Get().Screen();
    return s.Width() >= s.Height() ? LandscapeLeft : Portrait;
}
} // namespace

// AutoRotation and 0 come out as unsupported, so callers must handle them separately.
bool FScreen::Supports(int o) const {
    switch (o) {
    case 1:
        return params.supportsPortrait;
    case 2:
        return params.supportsPortraitUpsideDown;
    case 3:
        return params.supportsLandscapeLeft;
    case 4:
        return params.supportsLandscapeRight;
    default:
        return false;
    }
}

bool FScreen::AllowsAutorotationTo(int o) const {
    return params.supportsAutoRotation && Supports(o);
}

FScreen::FScreen(const CorvaneParams& p, int screenWidth, int screenHeight)
    : params(p), originXValue(p.origin.x), originYValue(p.origin.y) {
    Resize(screenWidth, screenHeight);
}

void FScreen::Resize(int screenWidth, int screenHeight) {
    IEngineScreen& engineScreen = Engine::Get().Screen();
    if (screenWidth == -1) {
        screenWidth = engineScreen.Width();
    }
    if (screenHeight == -1) {
        screenHeight = engineScreen.Height();
    }

    int orientation = ScreenOrientation();
    // Auto-rotation wins over a single orientation, and both win over the support flags, which are
    // consulted last.
    if (params.supportsAutoRotation) {
        orientation = AutoRotation;
    } else if (params.useSingleOrientation) {
        orientation = params.singleOrientation;
    } else if (!Supports(orientation)) {
        // Each row lists the substitutes for the orientation of that number, best first; row 0 is
        // a filler. If landscape left (3) is unsupported, its row tries 4, then 1, then 2. With
        // none supported the orientation stays as it was.
        static constexpr int Preferences[5][3] = {{0, 0, 0}, {2, 3, 4}, {1, 3, 4}, {4, 1, 2}, {3, 1, 2}};
        if (orientation >= 1 && orientation <= 4) {
            for (int candidate : Preferences[orientation]) {
                if (Supports(candidate)) {
                    orientation = candidate;
                    break;
                }
            }
        }
    }
    currentOrientationValue = orientation;

    const float engineW = static_cast<float>(engineScreen.Width());
    const float engineH = static_cast<float>(engineScreen.Height());
    // Portrait makes the shorter side the width whatever the window's shape: 1920x1080 becomes
    // 1080x1920. The other orientations, AutoRotation included, take the engine's size unchanged.
    if (orientation == Portrait || orientation == PortraitUpsideDown) {
        pixelWidth = std::min(engineW, engineH);
        pixelHeight = std::max(engineW, engineH);
    } else {
        pixelWidth = engineW;
        pixelHeight = engineH;
    }
    screenLongLength = static_cast<float>(screenWidth);
    screenShortLength = static_cast<float>(screenHeight);

    // The length used to choose a level is the width, limited to 4:3 of the height so that wide
    // screens do not pick too large a level. 1920x1080 counts as 1440; 800x1000 keeps 800.
    float length = static_cast<float>(screenWidth);
    if (screenHeight > 0 && static_cast<float>(screenWidth) / static_cast<float>(screenHeight) > 1.3333334f) {
        length = std::nearbyint(static_cast<float>(screenHeight) * 1.3333334f);
    }
    // Checked before back() below, which is undefined on an empty list.
    if (params.resLevels.empty()) {
        throw CorvaneException("You must add at least one FResolutionLevel!");
    }
    // The first level that reaches the length wins, so the levels should be in ascending
    // maxLength; a length beyond them all uses the last. With levels of 1024 and 2048, 1440
    // selects 2048.
    level = params.resLevels.back();
    for (const auto& l : params.resLevels) {
        if (l.maxLength >= length) {
            level = l;
            break;
        }
    }
    Corvane::resourceSuffix = level.resourceSuffix;
    // With interpolation, a width of 1920, a maxLength of 2048 and a level scale of 2 give 1.875,
    // so 1920 pixels measure 1024 points. Without it the level's scale is used as it is.
    Corvane::displayScale =
        (params.shouldLerpToNearestResolutionLevel ? static_cast<float>(screenWidth) / level.maxLength : 1.0f) *
        level.displayScale;
    // A zero-sized screen (a window being created) must not give an infinite inverse.
    if (!(Corvane::displayScale > 0.0f) || !std::isfinite(Corvane::displayScale)) {
        Corvane::displayScale = level.displayScale > 0.0f ? level.displayScale : 1.0f;
    }
    Corvane::displayScaleInverse = 1.0f / Corvane::displayScale;
    Corvane::resourceScale = level.resourceScale;
    Corvane::resourceScaleInverse = 1.0f / level.resourceScale;
    width = pixelWidth * Corvane::displayScaleInverse;
    height = pixelHeight * Corvane::displayScaleInverse;
    halfWidth = width * 0.5f;
    halfHeight = height * 0.5f;
    // Half a pixel expressed in points: 0.25 at a display scale of 2, and none under OpenGL.
    Corvane::screenPixelOffset = Corvane::isOpenGL ? 0.0f : Corvane::displayScaleInverse * 0.5f;
    originXValue = params.origin.x;
    originYValue = params.origin.y;
    didJustResize = true;
}

// An unchanged value does not touch the camera. The value is stored before the camera update.
void FScreen::SetOriginX(float value) {
    if (value != originXValue) {
        originXValue = value;
        if (Corvane::instance) {
            Corvane::instance->UpdateCameraPosition();
        }
    }
}

void FScreen::SetOriginY(float value) {
    if (value != originYValue) {
        originYValue = value;
        if (Corvane::instance) {
            Corvane::instance->UpdateCameraPosition();
        }
    }
}

void FScreen::SetCurrentOrientation(int value) {
    if (value != currentOrientationValue) {
        SwitchOrientation(value);
    }
}

void FScreen::SwitchOrientation(int orientation) {
    ILogSink& log = Engine::Get().Log();
    log.Info(std::string("Corvane: Orientation changed to ") + OrientationName(orientation));
    // With a single orientation just the value and its signal change; the dimensions stay and
    // SignalResize is not raised.
    if (params.useSingleOrientation) {
        currentOrientationValue = orientation;
        SignalOrientationChange.Raise();
        return;
    }
    // A desktop window is not turned by the framework; the orientation only changes the dimensions.
    currentOrientationValue = orientation;
    // Runs before the signals, so that listeners read the new size.
    UpdateScreenDimensions();
    log.Info(std::string("Orientation switched to ") + OrientationName(orientation) + " screen is now: " +
             std::to_string(static_cast<int>(pixelWidth)) + "x" + std::to_string(static_cast<int>(pixelHeight)) + "px");
    SignalOrientationChange.Raise();
    SignalResize.Raise(true);
    // Keeps the next Update from raising SignalResize a second time for the same turn.
    didJustResize = true;
}

// Keeps the scale and level that Resize chose, so the size in points follows the pixels. At a
// scale of 1.875 a window going from 1920x1080 to 960x540 goes from 1024x576 points to 512x288.
void FScreen::UpdateScreenDimensions() {
    IEngineScreen& engineScreen = Engine::Get().Screen();
    float w = static_cast<float>(engineScreen.Width());
    float h = static_cast<float>(engineScreen.Height());
    if (currentOrientationValue == Portrait || currentOrientationValue == PortraitUpsideDown) {
        pixelWidth = std::min(w, h);
        pixelHeight = std::max(w, h);
    } else {
        pixelWidth = std::max(w, h);
        pixelHeight = std::min(w, h);
    }
    width = pixelWidth * Corvane::displayScaleInverse;
    height = pixelHeight * Corvane::displayScaleInverse;
    halfWidth = width * 0.5f;
    halfHeight = height * 0.5f;
    if (Corvane::instance) {
        Corvane::instance->UpdateCameraPosition();
    }
}

void FScreen::Update() {
    const int device = DeviceOrientation();
    // Ends at the candidate that equals the device orientation, whether or not it turns the
    // screen. A device value of 0 matches none.
    for (int candidate : {3, 4, 1, 2}) {
        if (device == candidate && currentOrientationValue != candidate && Supports(candidate)) {
            SwitchOrientation(candidate);
            break;
        }
        if (device == candidate) {
            break;
        }
    }
    IEngineScreen& engineScreen = Engine::Get().Screen();
    float w = static_cast<float>(engineScreen.Width());
    float h = static_cast<float>(engineScreen.Height());
    if (didJustResize) {
        didJustResize = false;
        oldWidth = w;
        oldHeight = h;
        return;
    }
    // Exact comparison works because both sides come from whole pixel counts.
    if (w == oldWidth && h == oldHeight) {
        return;
    }
    oldWidth = w;
    oldHeight = h;
    UpdateScreenDimensions();
    SignalResize.Raise(false);
}
