/*
 * Plain settings that a caller fills in and hands to Corvane::Init. The five orientation flags
 * have no defaults and must be given at construction; everything else starts from a default and
 * can be changed afterwards.
 */
#pragma once
// Start-up parameters of the 2D framework.

#include "engine/Color.h"
#include "engine/Vector2.h"

#include <string>
#include <vector>

struct FResolutionLevel {
    float maxLength = 0.0f;
    float displayScale = 1.0f;
    float resourceScale = 1.0f;
    std::string resourceSuffix;
};

class CorvaneParams {
public:
    CorvaneParams(bool landscapeLeft, bool landscapeRight, bool portrait, bool portraitUpsideDown, bool autoRotation)
        : supportsLandscapeLeft(landscapeLeft), supportsLandscapeRight(landscapeRight), supportsPortrait(portrait),
          supportsPortraitUpsideDown(portraitUpsideDown), supportsAutoRotation(autoRotation) {}

    // Inserted before the first level with a greater maxLength, so equal lengths keep insertion order.
    FResolutionLevel& AddResolutionLevel(float maxLength, float displayScale, float resourceScale,
                                         const std::string& resourceSuffix);

    // Ascending by maxLength as long as entries go in through AddResolutionLevel: adding 480, 1024
    // and 960 gives 480, 960, 1024. A later insertion can move the entries, so keep no reference
    // to one.
    std::vector<FResolutionLevel> resLevels;
    Vector2 origin{0.5f, 0.5f};
    bool useSingleOrientation = false;
    int singleOrientation = 3;
    bool supportsLandscapeLeft;
    bool supportsLandscapeRight;
    bool supportsPortrait;
    bool supportsPortraitUpsideDown;
    bool supportsAutoRotation;
    Color backgroundColor = Color::Black();
    bool shouldLerpToNearestResolutionLevel = true;
};
