/*
 * Runs the start-up sequence. Construction claims the process-wide instance slot and compares the
 * sample rate configured for the current platform with the one in use; Start then goes through the
 * microphone step, if required, to the scene load. The work is done only by the object that holds
 * the slot, and its destructor frees the slot for a later object.
 */
#include "audio/TWKAudioInit.h"

#include "audio/TWKInfo.h"
#include "base/Debug.h"

namespace Tonwerk {

namespace {

// This engine: Linux, no microphone, no numbered scenes.
class NoScenesPlatform final : public ITWKAudioInitPlatform {
public:
    std::string PlatformId() const override { return "LinuxPlayer"; }
    void RequestMicrophone(std::function<void(bool)> answer) override {
        Veldra::Debug::LogWarning("TWKAudioInit: this platform has no microphone to ask for.");
        answer(false);
    }
    bool LoadScene(int levelIndex) override {
        Veldra::Debug::LogWarning("TWKAudioInit: this platform cannot load scene {0} by number.", levelIndex);
        return false;
    }
};

} // namespace

TWKAudioInit* TWKAudioInit::instance = nullptr;

TWKAudioInit::TWKAudioInit(std::shared_ptr<ITWKAudioInitPlatform> given, std::vector<PlatformSettings> settings,
                           int level, bool mic)
    : platformSettings(std::move(settings)), levelToLoad(level), requestMic(mic),
      platform(given ? std::move(given) : std::make_shared<NoScenesPlatform>()) {
    if (instance) {
        Veldra::Debug::LogWarning("Only one TWKAudioInit should exist!");
        return;
    }
    instance = this;
    // The first entry for the current platform decides; a rate that differs from the one in use is
    // logged, not applied.
    for (const PlatformSettings& entry : platformSettings) {
        if (entry.platform == platform->PlatformId()) {
            if (entry.sampleRate != TWKInfo::OutputSampleRate()) {
                Veldra::Debug::LogWarning(
                    "TWKAudioInit: the sample rate setting of this component is obsolete; the target platform's rate "
                    "is set in the project settings ({0} Hz asked, {1} Hz in use).",
                    entry.sampleRate, TWKInfo::OutputSampleRate());
            }
            break;
        }
    }
}

TWKAudioInit::~TWKAudioInit() {
    // A duplicate that never held the slot must not clear it for the object that does.
    if (instance == this) {
        instance = nullptr;
    }
}

void TWKAudioInit::Start() {
    if (IsInert()) {
        return;
    }
    if (!requestMic) {
        LoadLevel();
        return;
    }
    // The answer may arrive after Start has returned, so this object must still exist then. A
    // refusal leaves sceneLoaded false.
    platform->RequestMicrophone([this](bool granted) {
        if (granted) {
            LoadLevel();
        }
    });
}

void TWKAudioInit::LoadLevel() {
    sceneLoaded = platform->LoadScene(levelToLoad);
}

} // namespace Tonwerk
