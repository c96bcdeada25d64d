#pragma once
// The framework's view of the screen: the resolution level and display scale chosen from the pixel size (so that
// the long side of a landscape screen always measures the same number of points), the size in points and pixels,
// the orientation, and the resize and orientation signals. One for the framework's life: Corvane::Resize
// rebuilds its metrics in place, so that whoever listens to its signals keeps listening.

#include "engine/Signal.h"
#include "framework/CorvaneParams.h"

#include <stdexcept>

class CorvaneException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Engine orientations: 1 portrait, 2 portrait upside down, 3 landscape left, 4 landscape right, 5 automatic.
enum FScreenOrientation : int {
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeLeft = 3,
    LandscapeRight = 4,
    AutoRotation = 5,
};

class FScreen {
public:
    // -1 for either size stands for the engine's current screen size. Fails with CorvaneException when the
    // parameters hold no resolution level.
    FScreen(const CorvaneParams& params, int screenWidth, int screenHeight);
    // Everything the constructor chooses (orientation, pixel size, resolution level, scales, origin), chosen
    // again for a new size as a new screen would; the signals keep their listeners. The next Update only
    // records the size.
    void Resize(int screenWidth, int screenHeight);

    void Update();
    const FResolutionLevel& resLevel() const { return level; }
    bool IsLandscape() const { return currentOrientationValue == 3 || currentOrientationValue == 4; }
    float originX() const { return originXValue; }
    float originY() const { return originYValue; }
    void SetOriginX(float value);
    void SetOriginY(float value);
    int currentOrientation() const { return currentOrientationValue; }
    void SetCurrentOrientation(int value);
    void SwitchOrientation(int orientation);
    // The orientations the engine may turn to by itself (auto-rotation and the matching support flag).
    bool AllowsAutorotationTo(int orientation) const;

    float width = 0.0f; // points
    float height = 0.0f;
    float halfWidth = 0.0f;
    float halfHeight = 0.0f;
    float pixelWidth = 0.0f; // device pixels
    float pixelHeight = 0.0f;

    Signal<> SignalOrientationChange;
    Signal<bool> SignalResize; // wasResizedDueToOrientationChange

    // A divisor read by the loading screen's sprite scaling.
    static float loadingScaleModifier;
    // The device's own orientation as the engine reports it: 0 (unknown) for a desktop window, which therefore
    // never turns the screen; tests set it through deviceOrientationOverride.
    static int DeviceOrientation();
    static int deviceOrientationOverride; // 0: none

private:
    void UpdateScreenDimensions();
    bool Supports(int orientation) const;

    CorvaneParams params;
    FResolutionLevel level;
    float originXValue;
    float originYValue;
    int currentOrientationValue = 3;
    float screenLongLength = 0.0f;
    float screenShortLength = 0.0f;
    bool didJustResize = true;
    float oldWidth = 0.0f;
    float oldHeight = 0.0f;
};
