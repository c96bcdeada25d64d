#pragma once
// The entry object of the 2D framework: screen metrics and scales, the frame cycle with its signals (the
// application hangs its per-frame work on SignalUpdate and SignalLateUpdate), delayed callbacks and the request
// for a collection at the end of an update.

#include "engine/Signal.h"
#include "framework/CorvaneParams.h"
#include "framework/FScreen.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct FDelayedCallback {
    float delayTime = 0.0f;
    float timeRemaining = 0.0f;
    std::function<void()> func;
    float percentComplete() const {
        float p = 1.0f - timeRemaining / delayTime;
        return p < 0.0f ? 0.0f : (p > 1.0f ? 1.0f : p);
    }
};

class Corvane {
public:
    Corvane();
    ~Corvane();
    Corvane(const Corvane&) = delete;
    Corvane& operator=(const Corvane&) = delete;

    static Corvane* instance; // the live framework object, or null

    void Init(const CorvaneParams& params);
    void Resize(int width, int height);
    void ForceGarbageCollectionNextUpdate() { shouldRunGCNextUpdate = true; }
    bool IsEnabled() const { return enabled; }

    std::shared_ptr<FDelayedCallback> StartDelayedCallback(std::function<void()> func, float delayTime);
    void StopDelayedCall(const std::shared_ptr<FDelayedCallback>& callback);

    // The engine's calls.
    void Update();
    void LateUpdate();
    void FixedUpdate();

    Signal<> SignalEarlyUpdate;
    Signal<> SignalUpdate;
    Signal<> SignalFixedUpdate;
    Signal<> SignalLateUpdate;

    const CorvaneParams* Params() const { return params.get(); }
    int GarbageCollections() const { return collections; }

    // Class-wide state, set by the screen.
    static std::unique_ptr<FScreen> screen;
    static float displayScale;
    static float displayScaleInverse;
    static float resourceScale;
    static float resourceScaleInverse;
    static float screenPixelOffset;
    static std::string resourceSuffix;
    static bool isOpenGL;
    static int nextRenderLayerDepth;

private:
    bool enabled = false;
    bool shouldRunGCNextUpdate = false;
    int collections = 0;
    std::unique_ptr<CorvaneParams> params;
    std::vector<std::shared_ptr<FDelayedCallback>> delayedCallbacks;
};
