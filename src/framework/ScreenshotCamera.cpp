/*
 * Saves finished frames as PNG files in two steps. Update reads the keys and queues full file
 * names; EndOfFrame, run from the late update, empties the queue into SaveScreen. ScreenshotCamera
 * queues one name when Space goes down, or whatever name a caller passes in, while MovieRecorder
 * queues names on a repeating frame cycle for as long as it is recording.
 */
#include "framework/ScreenshotCamera.h"

#include "base/Debug.h"
#include "base/Format.h"
#include "engine/Engine.h"
#include "engine/PngImage.h"
#include "framework/Corvane.h"
#include "framework/FrameCapture.h"
#include "platform/SharedPictures.h"
#include "text/LocaleDatabase.h"

namespace {

// The screen at the end of the frame, saved to each of `names`; failures are logged and the rest go on.
void SaveScreen(Corvane& corvane, const std::vector<std::string>& names, const char* owner) {
    const IEngineScreen& screen = Engine::Get().Screen();
    PngImage image;
    std::string error;
    if (!CaptureScreen(corvane.Device(), screen.Width(), screen.Height(), image, error)) {
        Veldra::Debug::LogWarning("{0}: Cannot capture the screen: {1}.", owner, error);
        return;
    }
    // One captured image serves all the names, so several requests in a frame cost a single
    // read-back.
    for (const std::string& name : names) {
        if (!image.Write(name)) {
            Veldra::Debug::LogWarning("{0}: Cannot write {1}.", owner, name);
        }
    }
}

// The current locale's id as it may stand in a file name ("unknown" for anything else).
std::string LocaleWord() {
    std::optional<std::string> id = LocaleDatabase::Instance().CurrentLocaleId();
    return id && SharedPictures::IsPlainWord(*id) ? *id : std::string("unknown");
}

} // namespace

ScreenshotCamera::ScreenshotCamera(Corvane& framework) : corvane(framework) {
    folder = SharedPictures::Folder().value_or("");
    updateConnection = corvane.SignalUpdate.Connect([this] { Update(); });
    lateConnection = corvane.SignalLateUpdate.Connect([this] { EndOfFrame(); });
}

void ScreenshotCamera::Update() {
    // Without a folder the key does nothing. CaptureScreenshot does not look at the folder, as its
    // callers give a full path.
    if (!Engine::Get().Input().GetKeyDown(KeyCode::Space) || folder.empty()) {
        return;
    }
    std::string name = Veldra::Format("{0}/{1:D04}_{2}.png", {folder, Engine::Get().Time().FrameCount(), LocaleWord()});
    Veldra::Debug::Log("Saving screenshot to {0}.", name);
    CaptureScreenshot(std::move(name));
}

void ScreenshotCamera::CaptureScreenshot(std::string name) {
    pending.push_back(std::move(name));
}

void ScreenshotCamera::EndOfFrame() {
    if (pending.empty()) {
        return;
    }
    std::vector<std::string> names;
    // The swap empties the queue before saving, so names whose capture fails are dropped and not
    // tried again next frame.
    names.swap(pending);
    SaveScreen(corvane, names, "ScreenshotCamera");
}

MovieRecorder::MovieRecorder(Corvane& framework) : corvane(framework) {
    // The rate is read here once; changing frameRate later does not reach the engine.
    Engine::Get().Time().SetCaptureFrameRate(frameRate);
    updateConnection = corvane.SignalUpdate.Connect([this] { Update(); });
    lateConnection = corvane.SignalLateUpdate.Connect([this] { EndOfFrame(); });
}

MovieRecorder::~MovieRecorder() {
    Engine::Get().Time().SetCaptureFrameRate(0);
}

void MovieRecorder::Update() {
    if (Engine::Get().Input().GetKeyDown(KeyCode::R)) {
        recording = !recording;
        if (recording) {
            // Each switch-on asks for a new folder. If that fails, recording is turned off again,
            // so no frame is queued without a place to go.
            std::optional<std::string> made = SharedPictures::NewFolder(folder);
            if (!made) {
                Veldra::Debug::LogWarning("MovieRecorder: Cannot make a folder for {0}.", folder);
                recording = false;
                return;
            }
            realFolder = *made;
        }
    }
    if (!recording) {
        return;
    }
    // frameCount is the position in the capture cycle, not the number of frames recorded.
    if (frameCount == 0) {
        pending.push_back(Veldra::Format(
            "{0}/{1:D04}.png", {Engine::Get().GetStorage().PathOf(realFolder), Engine::Get().Time().FrameCount()}));
    }
    // With frameSkip at 4 the position runs 0, 1, 2, 3, 4, 0, which captures one frame in five; at
    // 0 it captures each frame.
    frameCount = frameCount + 1 > frameSkip ? 0 : frameCount + 1;
}

void MovieRecorder::EndOfFrame() {
    if (pending.empty()) {
        return;
    }
    std::vector<std::string> names;
    names.swap(pending);
    SaveScreen(corvane, names, "MovieRecorder");
}
