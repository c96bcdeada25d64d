/*
 * Builds engines and decides which one the calling thread sees. A thread-local pointer, swapped by
 * Scope, picks the engine that Get returns; while it is null, Get falls back to a single
 * process-wide engine. CreateContext derives a headless engine from the current one, and the
 * constructor and ResetForTests put in defaults that need no window.
 */
#include "engine/Engine.h"

#include "engine/RecordingDevice.h"
#include "engine/TweenManager.h"

#include <cstdio>
#include <cstdlib>
#include <sys/utsname.h>
#include <unistd.h>

#ifndef QUELMIR_DEFAULT_RESOURCE_DIR
#define QUELMIR_DEFAULT_RESOURCE_DIR "resources"
#endif

std::string DefaultResourceRoot() {
    // A variable that is set but empty counts as unset.
    if (const char* env = std::getenv("QUELMIR_RESOURCES"); env && *env) {
        return env;
    }
    return QUELMIR_DEFAULT_RESOURCE_DIR;
}

namespace {
// The context a Scope made current on this thread; null: the process's engine.
thread_local Engine* currentEngine = nullptr;
} // namespace

Engine& Engine::Process() {
    static Engine engine;
    return engine;
}

Engine& Engine::Get() {
    return currentEngine ? *currentEngine : Process();
}

std::unique_ptr<Engine> Engine::CreateContext() {
    const Engine& from = Get();
    // The constructor is private, so std::make_unique could not call it. Preferences are not
    // copied below: the context keeps the constructor's, which have no storage behind them.
    std::unique_ptr<Engine> context(new Engine());
    context->log = from.log;
    context->time = from.time;
    context->input = from.input;
    context->screen = from.screen;
    context->resources = from.resources;
    context->storage = from.storage;
    context->audio = std::make_shared<OfflineAudioOutput>();
    context->graphics = from.graphics;
    context->random = from.random;
    context->hasWindow = false;
    context->tweens = std::make_unique<TweenManager>();
    return context;
}

// Defaulted here because the header only forward-declares TweenManager, and unique_ptr needs the
// complete type to delete it.
Engine::~Engine() = default;

TweenManager* Engine::CurrentContextTweens() {
    return currentEngine ? currentEngine->tweens.get() : nullptr;
}

// The engine is held by address and must outlive the scope. Nested scopes must end in reverse
// order, on the thread that opened them.
Engine::Scope::Scope(Engine& engine) : previous(currentEngine) {
    currentEngine = &engine;
}

Engine::Scope::~Scope() {
    currentEngine = previous;
}

Engine::Engine()
    : log(std::make_shared<ConsoleLog>()), screen(std::make_shared<NullScreen>()), resources(DefaultResourceRoot()),
      storage(Storage::DefaultFolder()), preferences(std::make_unique<Preferences>(nullptr)),
      audio(std::make_shared<OfflineAudioOutput>()), graphics(std::make_shared<RecordingDevice>()) {}

void Engine::SetGraphics(std::shared_ptr<IGraphicsDevice> value) {
    graphics = value ? std::move(value) : std::make_shared<RecordingDevice>();
}

void Engine::ReloadPreferences(bool persistent) {
    preferences = std::make_unique<Preferences>(persistent ? &storage : nullptr);
}

std::string Engine::OperatingSystem() const {
    struct utsname u {};
    if (uname(&u) != 0) {
        return "Linux";
    }
    return std::string(u.sysname) + " " + u.release;
}

long long Engine::HeapBytes() const {
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) {
        return 0;
    }
    long long pages = 0, resident = 0;
    int n = std::fscanf(f, "%lld %lld", &pages, &resident);
    std::fclose(f);
    if (n != 2) {
        return 0;
    }
    // The second statm field counts resident pages, so 2000 pages of 4096 bytes give 8192000.
    return resident * static_cast<long long>(sysconf(_SC_PAGESIZE));
}

void Engine::ResetForTests(const std::string& dataFolder) {
    log = std::make_shared<ConsoleLog>();
    time = EngineTime();
    input = EngineInput();
    screen = std::make_shared<NullScreen>();
    resources.SetRoot(DefaultResourceRoot());
    // The folder must change before the preferences are rebuilt from this storage.
    storage.SetFolder(dataFolder);
    preferences = std::make_unique<Preferences>(&storage);
    audio = std::make_shared<OfflineAudioOutput>();
    graphics = std::make_shared<RecordingDevice>();
    // A fixed seed makes test runs draw the same sequence.
    random.Seed(12345);
    hasWindow = false;
    quitRequested = false;
}
