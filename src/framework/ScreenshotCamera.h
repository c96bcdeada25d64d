#pragma once
// Developer captures, placed where a developer wants them (no shipped screen holds them):
// - ScreenshotCamera saves the screen as a PNG when Space goes down: "<folder>/<frame>_<locale>.png", the engine's
//   frame count at least four digits wide and the current locale's id, in the shared pictures
//   (platform/SharedPictures.h) where a desktop would use its desktop folder.
// - MovieRecorder saves every fifth frame as "<folder>/<frame>.png" while R has toggled it on, each recording in a
//   folder of its own ("Movie", then "Movie1", "Movie2"...), and holds the game's time step at 1 / frameRate a
//   frame while it lives, so that recorded frames are evenly spaced in game time whatever the real frame time.
//
// Both hang on the framework's update (keys) and late update (the capture: by then every node of the frame has
// been drawn and every layer numbered, so the picture is the frame the host is about to show). A capture asked
// for during a frame is taken at that frame's end; several may wait at once. Main thread only.

#include "engine/Signal.h"

#include <string>
#include <vector>

class Corvane;

class ScreenshotCamera {
public:
    // Connects to `framework`, which must outlive the camera, and takes the shared pictures as its folder.
    explicit ScreenshotCamera(Corvane& framework);

    int scale = 1;      // not read
    std::string folder; // full path of the capture folder; empty when the shared pictures cannot be made

    // The key step of a frame (the framework's update calls it).
    void Update();
    // Saves the screen to `name` (a full path, replacing any file of that name) at the end of this frame.
    void CaptureScreenshot(std::string name);
    int PendingCount() const { return static_cast<int>(pending.size()); }

private:
    void EndOfFrame();

    Corvane& corvane;
    std::vector<std::string> pending;
    ScopedConnection updateConnection;
    ScopedConnection lateConnection;
};

class MovieRecorder {
public:
    // Connects to `framework` (which must outlive the recorder) and sets the engine's capture frame rate; the
    // rate goes back to free running when the recorder goes.
    explicit MovieRecorder(Corvane& framework);
    ~MovieRecorder();
    MovieRecorder(const MovieRecorder&) = delete;
    MovieRecorder& operator=(const MovieRecorder&) = delete;

    std::string folder = "Movie"; // base name of the recording folders
    int frameRate = 60;
    int frameSkip = 4;

    const std::string& RealFolder() const { return realFolder; } // relative to the data folder; "" until recording
    bool IsRecording() const { return recording; }
    int FrameCount() const { return frameCount; }

    // The key step and the capture cycle of a frame (the framework's update calls it).
    void Update();

private:
    void EndOfFrame();

    Corvane& corvane;
    std::string realFolder;
    bool recording = false;
    int frameCount = 0;
    std::vector<std::string> pending; // full paths to capture at this frame's end
    ScopedConnection updateConnection;
    ScopedConnection lateConnection;
};
