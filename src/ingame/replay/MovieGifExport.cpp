/*
 * Exports a replay as a GIF in steps, one frame for each ProcessSave call. The constructor opens
 * the encoder, works out the sizes and creates the render target; Capture then fills the shared
 * pixel buffer and AddFrame encodes it. Finish is the single way out for success and failure: it
 * closes the encoder, releases the target and delivers the bytes only if the replay was completed.
 * Capture borrows the live game's stage, so what it changes there has to be put back before it
 * returns.
 */
#include "ingame/replay/MovieGifExport.h"

#include "base/BinaryWriter.h"
#include "base/Debug.h"
#include "cityview/CityLayer.h"
#include "engine/Engine.h"
#include "framework/Corvane.h"
#include "framework/FStage.h"
#include "framework/Scene.h"
#include "ingame/NotificationSystem.h"
#include "platform/Platform.h"
#include "save/GameArchive.h"
#include "simulation/City.h"
#include "simulation/CityView.h"
#include "simulation/Game.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float DefaultAspectRatio = 4.0f / 3.0f;
constexpr float FrameRate = 3.0f;
constexpr float LastFrameRate = 1.0f;

int Round(float value) {
    return static_cast<int>(std::nearbyint(value));
}

// Prefers the framework's pixel size, then the engine's screen, and falls back to 4:3 when neither
// has a height, which avoids dividing by zero.
float ScreenAspect() {
    if (Corvane::screen && Corvane::screen->pixelHeight > 0.0f) {
        return Corvane::screen->pixelWidth / Corvane::screen->pixelHeight;
    }
    const IEngineScreen& screen = Engine::Get().Screen();
    return screen.Height() > 0 ? static_cast<float>(screen.Width()) / static_cast<float>(screen.Height())
                               : DefaultAspectRatio;
}

// One buffer shared by all exports; it outlives the exporter that filled it.
std::vector<std::uint8_t>& Delivered() {
    static std::vector<std::uint8_t> bytes;
    return bytes;
}

} // namespace

// The image is never larger than the render, so the crop offsets in Capture cannot be negative.
// With a limited area at 16:9 the render is 4/3 of GifWidth wide and 3/4 of GifWidth high, and the
// middle GifWidth columns are kept. At 1:1 the render is GifWidth square and rows are cut instead,
// to at most 3/4 of GifWidth. Without the limit the full width is kept and only MaxGifHeight cuts
// rows.
MovieGifExport::Sizes MovieGifExport::SizesFor(float aspect, bool isPlayableAreaLimited) {
    Sizes s;
    const float width = static_cast<float>(Movie::GifWidth);
    if (!isPlayableAreaLimited) {
        s.renderWidth = Movie::GifWidth;
        s.renderHeight = Round(width / aspect);
        s.imageHeight = std::min(s.renderHeight, Movie::MaxGifHeight);
    } else {
        s.renderWidth = aspect > DefaultAspectRatio ? Round(aspect / DefaultAspectRatio * width) : Movie::GifWidth;
        s.renderHeight = Round(static_cast<float>(s.renderWidth) / aspect);
        s.imageHeight = std::min({Round(width / DefaultAspectRatio), s.renderHeight, Movie::MaxGifHeight});
    }
    return s;
}

std::unique_ptr<IMovieExport> MovieGifExport::Create(Game& game, Movie& movie, const std::string& tag) {
    return std::make_unique<MovieGifExport>(game, movie, tag);
}

const std::vector<std::uint8_t>& MovieGifExport::LastDelivered() {
    return Delivered();
}

MovieGifExport::MovieGifExport(Game& game, Movie&, std::string imageTag) : tag(std::move(imageTag)) {
    encoder.Start(stream);
    encoder.SetFrameRate(FrameRate);
    encoder.SetRepeat(0);
    sizes = SizesFor(ScreenAspect(), game.IsPlayableAreaLimited());
    // Without the framework the target stays 0, so the first Capture answers false and the export
    // ends there.
    if (Corvane::instance) {
        device = Corvane::instance->DevicePtr();
        target = device->CreateRenderTexture(sizes.renderWidth, sizes.renderHeight);
    }
    pixels.reserve(static_cast<std::size_t>(Movie::GifWidth) * static_cast<std::size_t>(sizes.imageHeight) * 4);
    Veldra::Debug::Log("Movie: Saving GIF of size {0}x{1} from render size {2}x{3}.", Movie::GifWidth,
                       sizes.imageHeight, sizes.renderWidth, sizes.renderHeight);
}

MovieGifExport::~MovieGifExport() {
    ReleaseTarget();
}

// Called by both Finish and the destructor; zeroing the handle keeps the second call from
// destroying the texture twice.
void MovieGifExport::ReleaseTarget() {
    if (device && target) {
        device->DestroyTexture(target);
    }
    target = 0;
}

bool MovieGifExport::Capture(Game& game, Movie& movie, int index) {
    Corvane* corvane = Corvane::instance;
    City* render = movie.RenderCity();
    // The target belongs to the device it was created on, so a changed device ends the export.
    if (!corvane || !target || !render || corvane->DevicePtr() != device) {
        return false;
    }
    City& gameCity = game.GetCity();
    CityLayer& gameLayer = gameCity.GetCityLayer();
    CityLayer& renderLayer = render->GetCityLayer();
    FContainer* stage = gameLayer.container();
    if (!stage) {
        return false;
    }
    // The render city stands in the game city's place on its stage for this one capture.
    FContainer* renderOwn = renderLayer.container();
    // Saved because the render layer drives this stage during the capture and may move or scale
    // it.
    const float stageX = stage->x();
    const float stageY = stage->y();
    const float stageScale = stage->scaleX(); // a stage's scale is uniform
    const bool gameTransformed = gameLayer.IsTransformingStage();
    // The game layer lets go of the stage before the render layer takes it, so the two never
    // transform it at once. From here to the end there is no early return, so a failed capture is
    // undone as well.
    gameLayer.SetIsTransformingStage(false);
    gameLayer.SetContainer(nullptr);
    renderLayer.SetContainer(stage);
    renderLayer.SetIsTransformingStage(true);
    movie.SetFrame(game, index);
    // Gives both cities the same origin, so the replay is laid out from the same point as the game
    // city.
    movie.RenderView()->SetOrigin(gameCity.Origin());

    // Only sprite layer 1 (the render city's); every other stage (the interface, the notifications, the
    // vignette) is hidden.
    std::vector<std::pair<FStage*, bool>> hidden;
    // Each stage's own visibility is remembered, so one that was already hidden stays hidden
    // afterwards.
    for (int i = 0; i < corvane->GetStageCount(); ++i) {
        FStage* other = corvane->GetStageAt(i);
        if (other != stage) {
            hidden.emplace_back(other, other->isVisible());
            other->SetIsVisible(false);
        }
    }
    NotificationSystem& notifications = NotificationSystem::Instance();
    const bool notificationsVisible = notifications.IsVisible();
    notifications.SetIsVisible(false);
    // The replay view's mask stays aside with the view: the capture draws the whole render city.
    Scene* scene = Scene::Current();
    const MaskUse keptMask = scene ? scene->CityMaskUse(render->Layer()) : MaskUse::None;
    if (scene) {
        scene->SetCityMaskUse(render->Layer(), MaskUse::None);
    }
    IGraphicsDevice& gfx = *device;
    const CameraDesc remembered = corvane->camera(0);
    CameraDesc camera = remembered;
    // Bit 1 alone, which is layer 1.
    camera.cullingMask = 2u;
    camera.clearsColor = true;
    camera.target = target;
    gfx.SetCamera(0, camera);
    corvane->Redraw();
    // Reads the centred rectangle. At 16:9 with a limited area a sixth of GifWidth is left out on
    // each side. A failed render skips the read.
    bool read =
        gfx.RenderCamera(0, sizes.renderWidth, sizes.renderHeight) &&
        gfx.ReadRenderTexture(target, (sizes.renderWidth - Movie::GifWidth) / 2,
                              (sizes.renderHeight - sizes.imageHeight) / 2, Movie::GifWidth, sizes.imageHeight, pixels);

    // Everything back, in reverse.
    gfx.SetCamera(0, remembered);
    if (scene) {
        scene->SetCityMaskUse(render->Layer(), keptMask);
    }
    notifications.SetIsVisible(notificationsVisible);
    for (auto it = hidden.rbegin(); it != hidden.rend(); ++it) {
        it->first->SetIsVisible(it->second);
    }
    // The render layer stops transforming before the stage's position and scale are restored, so
    // it cannot overwrite them.
    renderLayer.SetIsTransformingStage(false);
    stage->SetPosition(stageX, stageY);
    stage->SetScale(stageScale);
    renderLayer.SetContainer(renderOwn);
    gameLayer.SetContainer(stage);
    gameLayer.SetIsTransformingStage(gameTransformed);
    // Sets the game view's own zoom and offset again now that its layer is back on the stage.
    game.View().SetZoomAndOffset(game.View().Zoom(), game.View().Offset());
    corvane->Redraw();
    return read;
}

// Answers the progress: with 4 frames the calls give 0.25, 0.5, 0.75 and 1. A failure answers 1 as
// well, so 1 means ended, not delivered. Calls after the end go through Finish again and deliver
// nothing.
float MovieGifExport::ProcessSave(Game& game, Movie& movie) {
    const int count = movie.FrameCount();
    if (failed || count == 0 || nextGifFrame >= count) {
        return Finish(game, false);
    }
    if (!Capture(game, movie, nextGifFrame)) {
        Veldra::Debug::LogWarning("Movie: Cannot capture frame {0} of the replay; the GIF is not saved.", nextGifFrame);
        return Finish(game, false);
    }
    const bool last = nextGifFrame + 1 >= count;
    // AddFrame uses the delay in force when it is called, so the longer one must be set first. A
    // replay of one frame gets it too.
    if (last) {
        encoder.SetFrameRate(LastFrameRate);
    }
    if (!encoder.AddFrame(pixels, Movie::GifWidth, sizes.imageHeight)) {
        Veldra::Debug::LogWarning("Movie: Cannot encode frame {0} of the replay: {1}.", nextGifFrame, encoder.Error());
        return Finish(game, false);
    }
    if (!last) {
        ++nextGifFrame;
        return static_cast<float>(nextGifFrame) / static_cast<float>(count);
    }
    nextGifFrame = 0;
    return Finish(game, true);
}

float MovieGifExport::Finish(Game& game, bool complete) {
    // Set on success too, so it also marks the export as over and stops ProcessSave from capturing
    // again.
    failed = true;
    if (complete) {
        // The comment must go in before the encoder writes its trailer. If there is no archive, or
        // it does not serialise, the GIF is delivered without one.
        if (std::unique_ptr<GameArchive> archive = game.CreateArchive(GameArchiveMotive::DiagnosticsReport)) {
            BinaryWriter writer;
            if (archive->ToStream(writer)) {
                encoder.AddComment(writer.Take());
            }
        }
    }
    // Runs on every path so that giflib is closed; if this fails, the encoder has emptied the
    // stream.
    const bool encoded = encoder.Finish();
    ReleaseTarget();
    if (complete && encoded) {
        // Copied before the stream is cleared below, and kept even when there is no platform to
        // deliver to.
        Delivered() = stream;
        if (Platform::HasInstance()) {
            Platform::Instance().SaveGIF(stream, tag);
        } else {
            Veldra::Debug::LogWarning("Movie: No platform to deliver the GIF to.");
        }
    }
    tag.clear();
    stream.clear();
    return 1.0f;
}
