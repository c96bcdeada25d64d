#pragma once
// A start-up component of the audio toolkit: one per process, it checks the output rate it was set up with,
// asks for the microphone when told to (and stops there without it), then loads the scene it names. The
// platform's permission dialog and scene loading come through `ITWKAudioInitPlatform`; this engine has neither
// numbered scenes nor a microphone, so the default platform refuses both (and says so).

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Tonwerk {

class ITWKAudioInitPlatform {
public:
    virtual ~ITWKAudioInitPlatform() = default;
    virtual std::string PlatformId() const = 0;
    // Calls `answer` (now or later, on the main thread) with whether the microphone may be used.
    virtual void RequestMicrophone(std::function<void(bool granted)> answer) = 0;
    // False when the scene cannot be loaded.
    virtual bool LoadScene(int levelIndex) = 0;
};

class TWKAudioInit {
public:
    struct PlatformSettings {
        std::string platform;
        int sampleRate = 0;
    };

    // The second one made logs "Only one TWKAudioInit should exist!" and stays inert.
    explicit TWKAudioInit(std::shared_ptr<ITWKAudioInitPlatform> platform = nullptr,
                          std::vector<PlatformSettings> settings = {}, int levelToLoad = 1, bool requestMic = false);
    ~TWKAudioInit();
    TWKAudioInit(const TWKAudioInit&) = delete;
    TWKAudioInit& operator=(const TWKAudioInit&) = delete;

    static TWKAudioInit* Instance() { return instance; }
    bool IsInert() const { return instance != this; }
    // The first-frame step: the microphone when asked for, then the scene.
    void Start();
    bool SceneLoaded() const { return sceneLoaded; }

    std::vector<PlatformSettings> platformSettings;
    int levelToLoad = 1;
    bool requestMic = false;

private:
    void LoadLevel();

    static TWKAudioInit* instance;
    std::shared_ptr<ITWKAudioInitPlatform> platform;
    bool sceneLoaded = false;
};

} // namespace Tonwerk
