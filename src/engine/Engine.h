#pragma once
// The one object through which game code reaches the engine's services. The host fills it with real services;
// tests install null and recording ones. Services are owned here and replaced whole.
//
// The process has one engine, the platform's (the host's window, screen, audio output and frame clock). A game
// played without the host (the scripted player) may run on an engine context of its own: made by CreateContext
// and made the thread's current one for a span by Engine::Scope, so that Get() on that thread answers it. Two
// such games on two threads never share a frame clock, an audio output, a screen or a resource loader.

#include "engine/AudioOutput.h"
#include "engine/EngineInput.h"
#include "engine/EngineLog.h"
#include "engine/EngineRandom.h"
#include "engine/EngineScreen.h"
#include "engine/EngineTime.h"
#include "engine/GraphicsDevice.h"
#include "engine/Preferences.h"
#include "engine/Resources.h"
#include "engine/Storage.h"

#include <memory>
#include <string>

class TweenManager;

class Engine {
public:
    // The calling thread's current engine: the innermost context a Scope made current here, else the process's.
    static Engine& Get();
    // The process's engine, whatever the thread's current one is.
    static Engine& Process();

    // A headless context taken from the calling thread's current engine: a copy of its frame clock, input and
    // random source, resources and storage at the same places, its log sink, screen and graphics device (shared:
    // a headless game only reads the screen and draws nothing without a scene), non-persistent preferences, an
    // offline audio output and a tween manager of its own (which nothing advances, as in a headless game before).
    // Replacing a service of the context leaves the other engines alone.
    static std::unique_ptr<Engine> CreateContext();

    // Makes `engine` the calling thread's current one until the scope ends; scopes nest.
    class Scope {
    public:
        explicit Scope(Engine& engine);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        Engine* previous;
    };

    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The tween manager of the thread's current context, null on the process's engine (whose manager is
    // TweenManager::Instance's own, which the application advances): what TweenManager::Instance answers.
    static TweenManager* CurrentContextTweens();

    ILogSink& Log() { return *log; }
    EngineTime& Time() { return time; }
    EngineInput& Input() { return input; }
    IEngineScreen& Screen() { return *screen; }
    Resources& GetResources() { return resources; }
    Storage& GetStorage() { return storage; }
    Preferences& Prefs() { return *preferences; }
    IAudioOutput& Audio() { return *audio; }
    const std::shared_ptr<IAudioOutput>& AudioPtr() const { return audio; }
    EngineRandom& Random() { return random; }
    // The graphics device: the host's GL device while a GL context exists, else a recording one.
    IGraphicsDevice& Graphics() { return *graphics; }
    const std::shared_ptr<IGraphicsDevice>& GraphicsPtr() const { return graphics; }

    void SetLog(std::shared_ptr<ILogSink> value) { log = std::move(value); }
    const std::shared_ptr<IEngineScreen>& ScreenPtr() const { return screen; }
    void SetScreen(std::shared_ptr<IEngineScreen> value) { screen = std::move(value); }
    void SetAudio(std::shared_ptr<IAudioOutput> value) { audio = std::move(value); }
    // Null puts a fresh recording device in place.
    void SetGraphics(std::shared_ptr<IGraphicsDevice> value);
    // Re-reads the preferences from the current storage folder (or uses none, when `persistent` is false).
    void ReloadPreferences(bool persistent = true);

    // Whether the host's window and GL context exist (false in tests and tools).
    bool HasWindow() const { return hasWindow; }
    void SetHasWindow(bool value) { hasWindow = value; }
    // The application asks to end, as when the desktop closes the window: the host ends its loop before the
    // next frame's steps and calls the quit callback, which saves. Taking the request clears it (the host).
    void RequestQuit() { quitRequested = true; }
    bool IsQuitRequested() const { return quitRequested; }
    bool TakeQuitRequest() {
        const bool asked = quitRequested;
        quitRequested = false;
        return asked;
    }
    // Platform text for analytics and logs.
    std::string OperatingSystem() const;
    // Bytes of heap in use by the process (resident set), 0 when unknown.
    long long HeapBytes() const;

    // Puts every service back to its test default: null screen, recording-free console log, offline audio,
    // a fresh recording graphics device, resources at the build's resource root, storage in `dataFolder`, frame clock
    // at 0.
    void ResetForTests(const std::string& dataFolder);

private:
    Engine();

    std::shared_ptr<ILogSink> log;
    EngineTime time;
    EngineInput input;
    std::shared_ptr<IEngineScreen> screen;
    Resources resources;
    Storage storage;
    std::unique_ptr<Preferences> preferences;
    std::shared_ptr<IAudioOutput> audio;
    std::shared_ptr<IGraphicsDevice> graphics;
    EngineRandom random;
    bool hasWindow = false;
    bool quitRequested = false;
    std::unique_ptr<TweenManager> tweens; // a context's own; null on the process's engine
};

// The resource root: $QUELMIR_RESOURCES when set, else the build's resources folder.
std::string DefaultResourceRoot();
