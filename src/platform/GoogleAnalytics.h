#pragma once
// The analytics component of the build: it carries no service, so every call does nothing. The first component
// that wakes is the recorded instance and lives on across scenes; one that wakes while an instance is recorded
// destroys itself at once. Callers check that an instance exists before calling. Main thread only.

#include <string>

class GoogleAnalytics {
public:
    // The recorded instance; null while none has woken.
    static GoogleAnalytics* Instance() { return instance; }

    GoogleAnalytics() = default;
    ~GoogleAnalytics();
    GoogleAnalytics(const GoogleAnalytics&) = delete;
    GoogleAnalytics& operator=(const GoogleAnalytics&) = delete;

    // The component wakes: true when it became the recorded instance, false when one was recorded already
    // (the caller then destroys this one's object).
    bool Awake();
    void Start() {}

    void SetScreen(const std::string&) {}
    bool Event(const std::string& category, const std::string& action, const std::string& label, int value);
    bool Dispatch(const std::string& parameters);

    // Set in the scene editor; read by no code.
    std::string propertyId;
    std::string bundleId;
    std::string appName;

private:
    static GoogleAnalytics* instance;
};

// Screen recording: unsupported in this build, so the in-game screen builds no record or replay buttons; the
// calls the game still makes do nothing.
namespace ReplayKit {
inline bool isReplayKitSupported() { return false; }
inline bool isAvailable() { return false; }
inline bool isRecording() { return false; }
inline bool hasRecording() { return false; }
inline bool showRecordingPreview() { return false; }
inline bool startRecording() { return false; }
inline bool stopRecording(bool showPreview) {
    (void)showPreview;
    return false;
}
inline void discardRecording() {}
} // namespace ReplayKit
