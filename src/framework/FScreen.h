#pragma once
// The framework's view of the screen: the resolution level and display scale chosen from the pixel size (so that
// the long side of a landscape screen always measures the same number of points), the size in points and pixels,
// and the resize signal.

#include "engine/Signal.h"
#include "framework/CorvaneParams.h"

#include <stdexcept>

class CorvaneException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class FScreen {
public:
    // -1 for either size stands for the engine's current screen size.
    FScreen(const CorvaneParams& params, int screenWidth, int screenHeight);

    void Update();
    const FResolutionLevel& resLevel() const { return level; }
    bool IsLandscape() const { return currentOrientation == 3 || currentOrientation == 4 || currentOrientation == 5; }
    float originX() const { return originXValue; }
    float originY() const { return originYValue; }

    float width = 0.0f;
    float height = 0.0f;
    float halfWidth = 0.0f;
    float halfHeight = 0.0f;
    float pixelWidth = 0.0f;
    float pixelHeight = 0.0f;

    Signal<> SignalOrientationChange;
    Signal<bool> SignalResize; // wasResizedDueToOrientationChange

private:
    void UpdateScreenDimensions();

    CorvaneParams params;
    FResolutionLevel level;
    float originXValue;
    float originYValue;
    int currentOrientation = 3;
    bool didJustResize = true;
    float oldWidth = 0.0f;
    float oldHeight = 0.0f;
};
