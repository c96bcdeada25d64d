/*
 * Runs the framework's frame: Update fires due callbacks, polls the screen and touches, raises the
 * update signals and redraws the stages, then LateUpdate numbers the render layers. Init must come
 * first, as it builds the screen, cameras, touch manager and atlas manager that the rest relies
 * on. The order of the stage list decides depth, with each stage starting where the one before it
 * ended. Exceptions from callbacks and from guarded steps are logged and swallowed, so the frame
 * goes on.
 */
#include "framework/Corvane.h"

#include "base/Debug.h"
#include "engine/Engine.h"
#include "framework/FAtlasManager.h"
#include "framework/FFacetType.h"
#include "framework/FInstancedGeoSprite.h"
#include "framework/FInstancedSprite.h"
#include "framework/FShader.h"
#include "framework/FStage.h"
#include "framework/FTouchManager.h"

#include <algorithm>
#include <cmath>
#include <exception>

Corvane* Corvane::instance = nullptr;
std::unique_ptr<FScreen> Corvane::screen;
FTouchManager* Corvane::touchManager = nullptr;
FAtlasManager* Corvane::atlasManager = nullptr;
float Corvane::displayScale = 1.0f;
float Corvane::displayScaleInverse = 1.0f;
float Corvane::resourceScale = 1.0f;
float Corvane::resourceScaleInverse = 1.0f;
float Corvane::screenPixelOffset = 0.0f;
std::string Corvane::resourceSuffix;
bool Corvane::isOpenGL = true;
bool Corvane::shouldRemoveAtlasElementFileExtensions = true;
int Corvane::nextRenderLayerDepth = 0;
FAtlasElement* Corvane::whiteElement = nullptr;

namespace {

void LogException(const char* where, const char* what) {
    Veldra::Debug::LogWarning("Corvane: Exception in {0}: {1}", where, what);
}

} // namespace

Connection CorvaneSignal::Connect(std::function<void()> callback) {
    // Copied out so that the wrapper holds no pointer to this signal object. The text itself must
    // outlive the connection.
    const char* where = name;
    return signal.Connect([where, cb = std::move(callback)] {
        try {
            cb();
        } catch (const std::exception& e) {
            LogException(where, e.what());
        } catch (...) {
            LogException(where, "unknown exception");
        }
    });
}

// Runs one step of the frame and logs what it throws, so that a failing stage or callback does not
// keep the later ones from running.
template <typename F> void Corvane::Guarded(const char* step, F&& body) {
    try {
        body();
    } catch (const std::exception& e) {
        LogException(step, e.what());
    } catch (...) {
        LogException(step, "unknown exception");
    }
}

Corvane::Corvane() : device(Engine::Get().GraphicsPtr()) {
    instance = this;
    isOpenGL = device->VersionText().find("OpenGL") != std::string::npos;
}

Corvane::~Corvane() {
    // Stages are held by plain pointer and are not deleted here; -1 marks them as not in the list.
    for (FStage* stage : stages) {
        stage->index = -1;
    }
    stages.clear();
    if (sceneTextureHandle) {
        device->DestroyTexture(sceneTextureHandle);
    }
    // A newer Corvane may have replaced this one, and the static state is then its to keep.
    if (instance == this) {
        // Pooled instanced-sprite objects and shared meshes belong to this framework's device.
        FInstancedGeoSprite::ClearLayerPool();
        FInstancedSprite::ClearLayerPool();
        FGeoMeshes::Clear();
        instance = nullptr;
        screen.reset();
        touchManager = nullptr;
        atlasManager = nullptr;
        whiteElement = nullptr;
        displayScale = displayScaleInverse = resourceScale = resourceScaleInverse = 1.0f;
        screenPixelOffset = 0.0f;
        resourceSuffix.clear();
        nextRenderLayerDepth = 0;
    }
}

void Corvane::Init(const CorvaneParams& p) {
    enabled = true;
    // Kept as a copy because Resize may build a screen from it later; until it is set, Resize does
    // nothing.
    params = std::make_unique<CorvaneParams>(p);
    FShader::Init(*device);
    FFacetType::Init();
    screen = std::make_unique<FScreen>(*params, -1, -1);

    for (int i = 0; i < 2; ++i) {
        CameraDesc& c = cameras[i];
        c.enabled = true;
        c.clearsColor = i == 0;
        c.clearColor = params->backgroundColor;
        c.depth = 100 + i;
        // One layer bit per camera: camera 0 gets mask 1, camera 1 gets 2 and, with the 32 added
        // below, 34.
        c.cullingMask = 1u << i;
        if (i == 1) {
            c.cullingMask += 32u; // camera 1 also draws engine layer 5
        }
    }
    IEngineScreen& engineScreen = Engine::Get().Screen();
    CreateSceneTexture(engineScreen.Width(), engineScreen.Height());
    UpdateCameraPosition();

    ownedTouchManager = std::make_unique<FTouchManager>();
    // The static pointers only view objects that this instance owns, which is why the destructor
    // sets them to null.
    touchManager = ownedTouchManager.get();
    ownedAtlasManager = std::make_unique<FAtlasManager>();
    atlasManager = ownedAtlasManager.get();

    // The built-in white atlas: 16 x 16 opaque white texels, point filtered.
    std::vector<std::uint8_t> texels(16 * 16 * 4, 255);
    GfxHandle texture = device->CreateTexture(16, 16, TextureFormat::RGBA32, TextureFilter::Point, texels.data());
    atlasManager->LoadAtlasFromTexture("Corvane_White", texture, 16, 16, true);
    // Looks the element up by the name the atlas was loaded under, so the two strings must match.
    whiteElement = atlasManager->GetElementWithName("Corvane_White");
    stages.clear();
}

// Replaces the texture and so its handle. The cameras hold the old handle until ApplyCameras runs,
// which Init and Resize bring about by calling UpdateCameraPosition next.
void Corvane::CreateSceneTexture(int width, int height) {
    if (sceneTextureHandle) {
        device->DestroyTexture(sceneTextureHandle);
    }
    sceneTextureHandle = device->CreateRenderTexture(width, height);
}

void Corvane::UpdateCameraPosition() {
    if (!screen) {
        return;
    }
    const FScreen& s = *screen;
    for (CameraDesc& c : cameras) {
        // Half the screen height in display units: 768 pixels at a display scale of 2 give 0.5 *
        // 768 * 0.5 = 192.
        c.orthographicSize = displayScaleInverse * s.pixelHeight * 0.5f;
        // An origin of 0.5 leaves only the pixel offset. An origin of 0 at 1024 pixels and scale 2
        // moves the camera 256 to the right, which puts x = 0 at the left edge.
        c.x = screenPixelOffset - s.pixelWidth * (s.originX() - 0.5f) * displayScaleInverse;
        c.y = -(displayScaleInverse * s.pixelHeight * (s.originY() - 0.5f)) - screenPixelOffset;
    }
    ApplyCameras();
}

void Corvane::ApplyCameras() {
    // Only camera 0 is redirected, and only while the effect asks for it. The choice is made anew
    // on each call, so a change of effect or texture has to end up here.
    cameras[0].target = currentPostEffect && currentPostEffect->UsesRenderTarget() ? sceneTextureHandle : 0;
    for (int i = 0; i < 2; ++i) {
        device->SetCamera(i, cameras[i]);
    }
}

void Corvane::SetBackgroundColor(const Color& color) {
    cameras[0].clearColor = color;
    ApplyCameras();
}

void Corvane::SetPostEffect(std::shared_ptr<FPostEffect> effect) {
    currentPostEffect = std::move(effect);
    ApplyCameras();
}

void Corvane::Resize(int width, int height) {
    if (!params) {
        return;
    }
    // The screen stays the same object: its listeners (nodes, the application) stay connected.
    if (screen) {
        screen->Resize(width, height);
    } else {
        screen = std::make_unique<FScreen>(*params, width, height);
    }
    CreateSceneTexture(width, height);
    UpdateCameraPosition();
}

// Brings each stage's index back in line with its place in the list, and has the next redraw pass
// the depth change on to the stages.
void Corvane::RenumberStages() {
    for (std::size_t i = 0; i < stages.size(); ++i) {
        stages[i]->index = static_cast<int>(i);
    }
    isDepthChangeNeeded = true;
}

// Puts the stage last in the list. One that is already listed is moved without being told again
// that it was added, and one already last is left alone.
void Corvane::AddStage(FStage* stage) {
    auto it = std::find(stages.begin(), stages.end(), stage);
    if (it == stages.end()) {
        stage->HandleAddedToCorvane();
    } else if (it + 1 == stages.end()) {
        return;
    } else {
        stages.erase(it);
    }
    stages.push_back(stage);
    RenumberStages();
}

// The index refers to the list as it stands before the move. With A, B, C, moving A to 2 erases
// it, lowers the index to 1 and gives B, A, C; moving it to 3 gives B, C, A.
void Corvane::AddStageAtIndex(FStage* stage, int newIndex) {
    newIndex = std::clamp(newIndex, 0, static_cast<int>(stages.size()));
    auto it = std::find(stages.begin(), stages.end(), stage);
    if (it == stages.end()) {
        stage->HandleAddedToCorvane();
    } else {
        int oldIndex = static_cast<int>(it - stages.begin());
        if (oldIndex == newIndex) {
            return;
        }
        stages.erase(it);
        if (oldIndex < newIndex) {
            --newIndex;
        }
    }
    stages.insert(stages.begin() + newIndex, stage);
    RenumberStages();
}

void Corvane::RemoveStage(FStage* stage) {
    auto it = std::find(stages.begin(), stages.end(), stage);
    if (it == stages.end()) {
        return;
    }
    // Called while the stage is still listed and has its index. The handler must not change the
    // stage list, because the iterator is used again below.
    stage->HandleRemovedFromCorvane();
    stage->index = -1;
    stages.erase(it);
    RenumberStages();
}

std::shared_ptr<FDelayedCallback> Corvane::StartDelayedCallback(std::function<void()> func, float delayTime) {
    auto cb = std::make_shared<FDelayedCallback>();
    // The walk fires a callback once its time falls below zero, so a zero or negative delay
    // becomes a tiny positive one and fires in the next walk with an ordinary frame time.
    cb->delayTime = delayTime <= 0.0f ? 0.00001f : delayTime;
    cb->timeRemaining = cb->delayTime;
    cb->func = std::move(func);
    cb->isListed = true;
    delayedCallbacks.push_back(cb);
    return cb;
}

void Corvane::StopDelayedCall(const std::shared_ptr<FDelayedCallback>& callback) {
    // Makes a second stop harmless, including a callback that stops itself and is then stopped
    // again by the walk.
    if (!callback || !callback->isListed) {
        return;
    }
    callback->isListed = false;
    delayedCallbacks.erase(std::remove(delayedCallbacks.begin(), delayedCallbacks.end(), callback),
                           delayedCallbacks.end());
}

// Snaps to whole pixels in display units: at scale 2, 10.3 becomes 20.6, then 21, then 10.5. In
// the default rounding mode halves go to the even pixel, so 10.25 gives 10.
Vector2 Corvane::RoundToPixel(Vector2 v) {
    return {std::nearbyint(v.x * displayScale) * displayScaleInverse,
            std::nearbyint(v.y * displayScale) * displayScaleInverse};
}

void Corvane::RunDelayedCallbacks() {
    if (delayedCallbacks.empty()) {
        return;
    }
    const float dt = Engine::Get().Time().DeltaTime();
    // Entries started during the walk wait for the next frame; one stopped during it is passed over.
    delayedWalk.assign(delayedCallbacks.begin(), delayedCallbacks.end());
    for (const std::shared_ptr<FDelayedCallback>& cb : delayedWalk) {
        if (!cb->isListed) {
            continue;
        }
        cb->timeRemaining -= dt;
        if (cb->timeRemaining < 0.0f) {
            if (cb->func) {
                Guarded("a delayed callback", [&] { cb->func(); });
            }
            // Reached even when the function threw, so a failing callback is not tried again each
            // frame.
            StopDelayedCall(cb);
        }
    }
    // Lets go of the shared pointers, so finished callbacks are not kept alive until the next
    // walk.
    delayedWalk.clear();
}

void Corvane::RedrawStages() {
    // Read once, so all stages in this pass are given the same answer.
    const bool depthChange = isDepthChangeNeeded;
    int floor = 0;
    for (FStage* stage : stages) {
        stage->SetDepthFloor(floor);
        Guarded("a stage redraw", [&] { stage->Redraw(false, depthChange, false); });
        // The next stage's nodes start above the last depth this one used.
        floor = stage->nextNodeDepth;
    }
    isDepthChangeNeeded = false;
}

// If the range were 1000, a stage 0 ending at 300 would leave stage 1 starting at 1000, while one
// ending at 1200 would push it to 1200.
void Corvane::NumberRenderLayers() {
    nextRenderLayerDepth = 0;
    int depth = 0;
    for (FStage* stage : stages) {
        // Each stage numbers from its own range, or past the last layer of the stage before.
        depth = std::max(stage->index * StageDepthRange, depth);
        // If the numbering throws, depth keeps its value from the line above and the next stage
        // carries on from there.
        Guarded("the render-layer numbering", [&] { depth = stage->UpdateRenderLayers(depth); });
    }
}

void Corvane::Update() {
    if (!enabled) {
        return;
    }
    RunDelayedCallbacks();
    if (screen) {
        Guarded("the screen update", [&] { screen->Update(); });
    }
    if (touchManager) {
        Guarded("the touch dispatch", [&] { touchManager->Update(); });
    }
    if (SignalEarlyUpdate.HasListeners()) {
        SignalEarlyUpdate.Raise();
    }
    if (SignalUpdate.HasListeners()) {
        SignalUpdate.Raise();
    }
    // Comes after the callbacks, touches and signals, so that what they changed is drawn in the
    // same frame.
    RedrawStages();
    if (shouldRunGCNextUpdate) {
        shouldRunGCNextUpdate = false;
        // No collector to run: the count shows the request was honoured once.
        ++collections;
    }
}

void Corvane::LateUpdate() {
    if (!enabled) {
        return;
    }
    // Numbered before the signal, so late listeners run with this frame's layer depths already
    // given out.
    NumberRenderLayers();
    if (SignalLateUpdate.HasListeners()) {
        SignalLateUpdate.Raise();
    }
    for (FStage* stage : stages) {
        stage->UpdateStatistics();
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

// Does the drawing half of a frame without callbacks, touches or signals, and without looking at
// enabled.
void Corvane::Redraw() {
    RedrawStages();
    NumberRenderLayers();
}

// This accessor and the five after it throw whenever they are called; the message names the
// replacement.
bool Corvane::IsLandscape() const {
    throw CorvaneException("Obsolete! Use Corvane.screen.IsLandscape() instead");
}

float Corvane::originX() const {
    throw CorvaneException("Obsolete! Use Corvane.screen.originX instead");
}

float Corvane::originY() const {
    throw CorvaneException("Obsolete! Use Corvane.screen.originY instead");
}

int Corvane::currentOrientation() const {
    throw CorvaneException("Obsolete! Use Corvane.screen.currentOrientation instead");
}

float Corvane::width() const {
    throw CorvaneException("Obsolete! Use Corvane.screen.width instead");
}

float Corvane::height() const {
    throw CorvaneException("Obsolete! Use Corvane.screen.height instead");
}

FResolutionLevel& CorvaneParams::AddResolutionLevel(float maxLength, float levelDisplayScale, float levelResourceScale,
                                                    const std::string& levelResourceSuffix) {
    FResolutionLevel level{maxLength, levelDisplayScale, levelResourceScale, levelResourceSuffix};
    // Inserting before the first longer level keeps an ascending list in order: 960 goes between
    // 480 and 1024, and a second 1024 goes after the first.
    auto it = std::find_if(resLevels.begin(), resLevels.end(),
                           [&](const FResolutionLevel& l) { return l.maxLength > maxLength; });
    return *resLevels.insert(it, level);
}
