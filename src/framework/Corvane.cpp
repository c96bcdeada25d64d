#include "framework/Corvane.h"

#include "engine/Engine.h"

#include <algorithm>
#include <cmath>

Corvane* Corvane::instance = nullptr;
std::unique_ptr<FScreen> Corvane::screen;
float Corvane::displayScale = 1.0f;
float Corvane::displayScaleInverse = 1.0f;
float Corvane::resourceScale = 1.0f;
float Corvane::resourceScaleInverse = 1.0f;
float Corvane::screenPixelOffset = 0.0f;
std::string Corvane::resourceSuffix;
bool Corvane::isOpenGL = true;
int Corvane::nextRenderLayerDepth = 0;

FResolutionLevel& CorvaneParams::AddResolutionLevel(float maxLength, float displayScale, float resourceScale,
                                                    const std::string& resourceSuffix) {
    FResolutionLevel level{maxLength, displayScale, resourceScale, resourceSuffix};
    auto it = std::find_if(resLevels.begin(), resLevels.end(),
                           [&](const FResolutionLevel& l) { return l.maxLength > maxLength; });
    return *resLevels.insert(it, level);
}

FScreen::FScreen(const CorvaneParams& p, int screenWidth, int screenHeight)
    : params(p), originXValue(p.origin.x), originYValue(p.origin.y) {
    IEngineScreen& engineScreen = Engine::Get().Screen();
    if (screenWidth == -1) {
        screenWidth = engineScreen.Width();
    }
    if (screenHeight == -1) {
        screenHeight = engineScreen.Height();
    }
    // The desktop window never rotates; with automatic rotation the orientation reads as automatic.
    currentOrientation = params.supportsAutoRotation ? 5 : 3;
    pixelWidth = static_cast<float>(engineScreen.Width());
    pixelHeight = static_cast<float>(engineScreen.Height());

    float length = static_cast<float>(screenWidth);
    if (screenHeight > 0 && static_cast<float>(screenWidth) / static_cast<float>(screenHeight) > 1.3333334f) {
        length = std::nearbyint(static_cast<float>(screenHeight) * 1.3333334f);
    }
    if (params.resLevels.empty()) {
        throw CorvaneException("You must add at least one FResolutionLevel!");
    }
    level = params.resLevels.back();
    for (const auto& l : params.resLevels) {
        if (l.maxLength >= length) {
            level = l;
            break;
        }
    }
    Corvane::resourceSuffix = level.resourceSuffix;
    Corvane::displayScale =
        (params.shouldLerpToNearestResolutionLevel ? static_cast<float>(screenWidth) / level.maxLength : 1.0f) *
        level.displayScale;
    if (!(Corvane::displayScale > 0.0f)) {
        Corvane::displayScale = level.displayScale > 0.0f ? level.displayScale : 1.0f;
    }
    Corvane::displayScaleInverse = 1.0f / Corvane::displayScale;
    Corvane::resourceScale = level.resourceScale;
    Corvane::resourceScaleInverse = 1.0f / level.resourceScale;
    width = pixelWidth * Corvane::displayScaleInverse;
    height = pixelHeight * Corvane::displayScaleInverse;
    halfWidth = width * 0.5f;
    halfHeight = height * 0.5f;
    Corvane::screenPixelOffset = Corvane::isOpenGL ? 0.0f : Corvane::displayScaleInverse * 0.5f;
    didJustResize = true;
}

void FScreen::UpdateScreenDimensions() {
    IEngineScreen& engineScreen = Engine::Get().Screen();
    float w = static_cast<float>(engineScreen.Width());
    float h = static_cast<float>(engineScreen.Height());
    pixelWidth = std::max(w, h);
    pixelHeight = std::min(w, h);
    width = pixelWidth * Corvane::displayScaleInverse;
    height = pixelHeight * Corvane::displayScaleInverse;
    halfWidth = width * 0.5f;
    halfHeight = height * 0.5f;
}

void FScreen::Update() {
    IEngineScreen& engineScreen = Engine::Get().Screen();
    float w = static_cast<float>(engineScreen.Width());
    float h = static_cast<float>(engineScreen.Height());
    if (didJustResize) {
        didJustResize = false;
        oldWidth = w;
        oldHeight = h;
        return;
    }
    if (w == oldWidth && h == oldHeight) {
        return;
    }
    oldWidth = w;
    oldHeight = h;
    UpdateScreenDimensions();
    SignalResize.Raise(false);
}

Corvane::Corvane() {
    instance = this;
}

Corvane::~Corvane() {
    if (instance == this) {
        instance = nullptr;
        screen.reset();
    }
}

void Corvane::Init(const CorvaneParams& p) {
    enabled = true;
    params = std::make_unique<CorvaneParams>(p);
    screen = std::make_unique<FScreen>(*params, -1, -1);
}

void Corvane::Resize(int width, int height) {
    if (!params) {
        return;
    }
    screen = std::make_unique<FScreen>(*params, width, height);
}

std::shared_ptr<FDelayedCallback> Corvane::StartDelayedCallback(std::function<void()> func, float delayTime) {
    auto cb = std::make_shared<FDelayedCallback>();
    cb->delayTime = delayTime <= 0.0f ? 0.00001f : delayTime;
    cb->timeRemaining = cb->delayTime;
    cb->func = std::move(func);
    delayedCallbacks.push_back(cb);
    return cb;
}

void Corvane::StopDelayedCall(const std::shared_ptr<FDelayedCallback>& callback) {
    delayedCallbacks.erase(std::remove(delayedCallbacks.begin(), delayedCallbacks.end(), callback),
                           delayedCallbacks.end());
}

void Corvane::Update() {
    if (!enabled) {
        return;
    }
    float dt = Engine::Get().Time().DeltaTime();
    std::size_t count = delayedCallbacks.size();
    for (std::size_t i = 0; i < count && i < delayedCallbacks.size(); ++i) {
        auto cb = delayedCallbacks[i];
        cb->timeRemaining -= dt;
        if (cb->timeRemaining < 0.0f) {
            if (cb->func) {
                cb->func();
            }
            auto it = std::find(delayedCallbacks.begin(), delayedCallbacks.end(), cb);
            if (it != delayedCallbacks.end()) {
                delayedCallbacks.erase(it);
                --i;
                --count;
            }
        }
    }
    if (screen) {
        screen->Update();
    }
    if (SignalEarlyUpdate.HasListeners()) {
        SignalEarlyUpdate.Raise();
    }
    if (SignalUpdate.HasListeners()) {
        SignalUpdate.Raise();
    }
    if (shouldRunGCNextUpdate) {
        shouldRunGCNextUpdate = false;
        ++collections; // no collector to run; pools prune themselves on their own schedule
    }
}

void Corvane::LateUpdate() {
    if (!enabled) {
        return;
    }
    nextRenderLayerDepth = 0;
    if (SignalLateUpdate.HasListeners()) {
        SignalLateUpdate.Raise();
    }
}

void Corvane::FixedUpdate() {
    if (!enabled) {
        return;
    }
    if (SignalFixedUpdate.HasListeners()) {
        SignalFixedUpdate.Raise();
    }
}
