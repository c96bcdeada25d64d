#pragma once
// The entry object of the 2D framework. It holds the framework's class-wide state (screen metrics and scales,
// the atlas and touch managers, the stage list), owns the two engine cameras that draw the stages and drives the
// frame: delayed callbacks, screen and touch updates, the update signals on which the game hangs its per-frame
// work, the redraw of every stage, and in the late step the numbering of every render layer.
//
// An exception escaping a listener or a delayed callback is logged and the rest of the frame still runs.

#include "engine/GraphicsDevice.h"
#include "engine/Signal.h"
#include "framework/CorvaneParams.h"
#include "framework/FAtlas.h"
#include "framework/FScreen.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class FAtlasManager;
class FStage;
class FTouchManager;

struct FDelayedCallback {
    float delayTime = 0.0f;     // seconds
    float timeRemaining = 0.0f; // seconds
    std::function<void()> func;
    bool isListed = false; // in the framework's list: started and neither run nor stopped yet
    float percentComplete() const {
        float p = 1.0f - timeRemaining / delayTime;
        return p < 0.0f ? 0.0f : (p > 1.0f ? 1.0f : p);
    }
};

// A framework signal: every listener is guarded, so that one that throws is logged and the others still run.
class CorvaneSignal {
public:
    explicit CorvaneSignal(const char* signalName) : name(signalName) {}
    Connection Connect(std::function<void()> callback);
    void Raise() const { signal.Raise(); }
    bool HasListeners() const { return signal.HasListeners(); }
    std::size_t Count() const { return signal.Count(); }

private:
    const char* name;
    Signal<> signal;
};

// The framework's post effect, as the cameras see it: one that uses a render target has camera 0 draw into the
// scene texture.
class FPostEffect {
public:
    virtual ~FPostEffect() = default;
    virtual bool UsesRenderTarget() const = 0;
};

class Corvane {
public:
    static constexpr int baseRenderQueueDepth = 3000;
    // Depth numbers of one stage's nodes and layers; the next stage starts this much higher (or past the last).
    static constexpr int StageDepthRange = 10000;

    Corvane();
    ~Corvane();
    Corvane(const Corvane&) = delete;
    Corvane& operator=(const Corvane&) = delete;

    static Corvane* instance; // the live framework object, or null

    void Init(const CorvaneParams& params);
    void Resize(int width, int height);
    void ForceGarbageCollectionNextUpdate() { shouldRunGCNextUpdate = true; }
    bool IsEnabled() const { return enabled; }

    // Stages are owned by their creator (the scene); the framework lists them in draw order.
    void AddStage(FStage* stage);
    void AddStageAtIndex(FStage* stage, int newIndex);
    void RemoveStage(FStage* stage);
    int GetStageCount() const { return static_cast<int>(stages.size()); }
    FStage* GetStageAt(int index) const { return stages.at(static_cast<std::size_t>(index)); }
    bool IsDepthChangeNeeded() const { return isDepthChangeNeeded; }

    // An immediate, complete redraw and numbering of every stage outside the frame; no signal is raised.
    void Redraw();

    std::shared_ptr<FDelayedCallback> StartDelayedCallback(std::function<void()> func, float delayTime);
    // Removes that entry (callbacks are not comparable in C++: keep the entry to stop it). A callback may stop
    // itself or any other entry; the others due in the same frame still run in it.
    void StopDelayedCall(const std::shared_ptr<FDelayedCallback>& callback);
    int DelayedCallbackCount() const { return static_cast<int>(delayedCallbacks.size()); }

    static Vector2 RoundToPixel(Vector2 v);

    FPostEffect* postEffect() const { return currentPostEffect.get(); }
    void SetPostEffect(std::shared_ptr<FPostEffect> effect);
    GfxHandle sceneTexture() const { return sceneTextureHandle; }
    const CameraDesc& camera(int i = 0) const { return cameras[static_cast<std::size_t>(i)]; }
    // Camera 0's clear colour (the parameters' background colour until set): the map's background.
    void SetBackgroundColor(const Color& color);
    // Repositions both cameras for the current screen and origin.
    void UpdateCameraPosition();

    // The engine's calls.
    void Update();
    void LateUpdate();
    void FixedUpdate();

    CorvaneSignal SignalEarlyUpdate{"SignalEarlyUpdate"};
    CorvaneSignal SignalUpdate{"SignalUpdate"};
    CorvaneSignal SignalFixedUpdate{"SignalFixedUpdate"};
    CorvaneSignal SignalLateUpdate{"SignalLateUpdate"};

    const CorvaneParams* Params() const { return params.get(); }
    int GarbageCollections() const { return collections; }
    IGraphicsDevice& Device() const { return *device; }
    const std::shared_ptr<IGraphicsDevice>& DevicePtr() const { return device; }

    // Class-wide state, set by Init and the screen.
    static std::unique_ptr<FScreen> screen;
    static FTouchManager* touchManager;
    static FAtlasManager* atlasManager;
    static float displayScale;
    static float displayScaleInverse;
    static float resourceScale;
    static float resourceScaleInverse;
    static float screenPixelOffset;
    static std::string resourceSuffix;
    static bool isOpenGL;
    static bool shouldRemoveAtlasElementFileExtensions;
    static int nextRenderLayerDepth;
    static FAtlasElement* whiteElement;
    static constexpr Color32 white{255, 255, 255, 255};

    // The obsolete accessors: each always fails with its message.
    bool IsLandscape() const;
    float originX() const;
    float originY() const;
    int currentOrientation() const;
    float width() const;
    float height() const;

private:
    void RunDelayedCallbacks();
    void RenumberStages();
    void RedrawStages();
    void NumberRenderLayers();
    void CreateSceneTexture(int width, int height);
    void ApplyCameras();
    // Runs one step; an exception is logged and swallowed.
    template <typename F> void Guarded(const char* step, F&& body);

    bool enabled = false;
    bool shouldRunGCNextUpdate = false;
    bool isDepthChangeNeeded = false;
    int collections = 0;
    std::unique_ptr<CorvaneParams> params;
    std::vector<std::shared_ptr<FDelayedCallback>> delayedCallbacks;
    // The entries a frame's walk visits: those listed when it began, so that one stopped or started by a
    // callback changes no other entry's turn. Kept across frames for its room.
    std::vector<std::shared_ptr<FDelayedCallback>> delayedWalk;
    std::vector<FStage*> stages;
    std::shared_ptr<IGraphicsDevice> device;
    CameraDesc cameras[2];
    GfxHandle sceneTextureHandle = 0;
    std::shared_ptr<FPostEffect> currentPostEffect;
    std::unique_ptr<FTouchManager> ownedTouchManager;
    std::unique_ptr<FAtlasManager> ownedAtlasManager;
};
