#include "engine/Host.h"

#include "engine/Engine.h"
#include "engine/GlDevice.h"
#include "engine/SdlScreen.h"

#include <GLES3/gl3.h>
#include <SDL.h>
#include <chrono>
#include <cstdio>
#include <dlfcn.h>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <thread>

namespace {

// The text of an SDL text event, never read past its fixed buffer even when SDL left it unterminated.
std::string_view BoundedText(const char* text, std::size_t capacity) {
    std::size_t length = 0;
    while (length < capacity && text[length] != '\0') {
        ++length;
    }
    return std::string_view(text, length);
}

KeyCode MapKey(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z) {
        return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (key - SDLK_a));
    }
    if (key >= SDLK_0 && key <= SDLK_9) {
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (key - SDLK_0));
    }
    if (key >= SDLK_F1 && key <= SDLK_F12) {
        return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (key - SDLK_F1));
    }
    switch (key) {
    case SDLK_LCTRL:
        return KeyCode::LeftControl;
    case SDLK_RCTRL:
        return KeyCode::RightControl;
    case SDLK_LSHIFT:
        return KeyCode::LeftShift;
    case SDLK_RSHIFT:
        return KeyCode::RightShift;
    case SDLK_LALT:
        return KeyCode::LeftAlt;
    case SDLK_RALT:
        return KeyCode::RightAlt;
    case SDLK_ESCAPE:
    case SDLK_AC_BACK: // Android's back key is the game's back key, as Escape is on the desktop
        return KeyCode::Escape;
    case SDLK_RETURN:
        return KeyCode::Return;
    case SDLK_SPACE:
        return KeyCode::Space;
    case SDLK_BACKSPACE:
        return KeyCode::Backspace;
    case SDLK_TAB:
        return KeyCode::Tab;
    case SDLK_LEFT:
        return KeyCode::LeftArrow;
    case SDLK_RIGHT:
        return KeyCode::RightArrow;
    case SDLK_UP:
        return KeyCode::UpArrow;
    case SDLK_DOWN:
        return KeyCode::DownArrow;
    default:
        return KeyCode::None;
    }
}

// The application the host's frames run, for the loss of the display (Xlib's handler takes no argument of ours).
IHostApplication* displayApplication = nullptr;
bool displayLost = false;

// Xlib calls this when the connection to the X server is gone (the server ended, the window's session closed);
// it must not return, and Xlib's own handler calls exit(), which would destroy the application's statics while
// the application and its audio thread still run. The game in progress is saved as a quit saves it, once, and
// the process ends at once, without running the destructors of a half-dead process.
int HandleDisplayConnectionLost(void*) {
    if (!displayLost) {
        displayLost = true;
        std::fputs("Host: the connection to the display was lost; saving and leaving.\n", stderr);
        if (displayApplication) {
            try {
                displayApplication->OnApplicationQuit();
            } catch (...) {
                std::fputs("Host: the save on the display's loss failed.\n", stderr);
            }
        }
    }
    std::fflush(nullptr);
    std::_Exit(0);
}

// Installs the handler above when SDL talks to an X server (libX11 loaded by SDL; nothing to do otherwise).
void WatchDisplayConnection() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0) {
        return;
    }
    void* x11 = ::dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!x11) {
        return;
    }
    using IOErrorHandler = int (*)(void*);
    using SetIOErrorHandler = IOErrorHandler (*)(IOErrorHandler);
    if (auto set = reinterpret_cast<SetIOErrorHandler>(::dlsym(x11, "XSetIOErrorHandler"))) {
        set(&HandleDisplayConnectionLost);
    }
    ::dlclose(x11); // NOLOAD took a reference of its own; SDL keeps the library loaded
}

} // namespace

void FrameStepper::Step(IHostApplication& app, float realDelta) {
    if (const int rate = Engine::Get().Time().CaptureFrameRate(); rate > 0) {
        realDelta = 1.0f / static_cast<float>(rate);
    }
    float delta = realDelta < 0.0f ? 0.0f : (realDelta > MaximumDeltaTime ? MaximumDeltaTime : realDelta);
    EngineTime& time = Engine::Get().Time();
    time.BeginFrame(delta);
    fixedAccumulator += delta;
    const double step = time.FixedDeltaTime();
    // At most as many fixed steps as fit into the largest delta, so that a slow frame cannot snowball.
    int guard = static_cast<int>(MaximumDeltaTime / step) + 1;
    while (fixedAccumulator >= step && guard-- > 0) {
        fixedAccumulator -= step;
        time.SetDeltaTime(static_cast<float>(step));
        app.FixedUpdate();
    }
    if (guard <= 0) {
        fixedAccumulator = 0.0;
    }
    time.SetDeltaTime(delta);
    app.Update();
    app.LateUpdate();
    app.EndOfFrame();
    Engine::Get().Input().BeginFrame();
}

Host::Host(HostOptions hostOptions) : options(hostOptions) {}

Host::~Host() {
    displayApplication = nullptr;
    if (glContext) {
        // The GL device goes while its context is still current.
        Engine::Get().SetGraphics(nullptr);
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(glContext));
    }
    if (window) {
        Engine::Get().Input().SetClipboardReader({});
        Engine::Get().SetScreen(std::make_shared<NullScreen>());
        Engine::Get().SetHasWindow(false);
        SDL_DestroyWindow(static_cast<SDL_Window*>(window));
    }
    if (sdlStarted) {
        SDL_Quit();
    }
}

bool Host::Open() {
    ILogSink& log = Engine::Get().Log();
    bool noDisplay = !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY");
    if ((options.headless || noDisplay) && !std::getenv("SDL_VIDEODRIVER")) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    }
    SDL_SetHint(SDL_HINT_VIDEO_EXTERNAL_CONTEXT, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        log.Warning(std::string("Host: SDL could not start: ") + SDL_GetError());
        return false;
    }
    sdlStarted = true;

    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8); // the masks' marks
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.headless) {
        flags |= SDL_WINDOW_HIDDEN;
    }
    SDL_Window* w = SDL_CreateWindow("Quelmir", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                                     options.height, flags);
    if (!w) {
        // No GL-capable window: try a plain one so that the game still runs (without drawing).
        log.Warning(std::string("Host: no OpenGL ES window: ") + SDL_GetError());
        w = SDL_CreateWindow("Quelmir", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width, options.height,
                             flags & ~static_cast<Uint32>(SDL_WINDOW_OPENGL));
    }
    if (!w) {
        log.Warning(std::string("Host: no window: ") + SDL_GetError());
        return false;
    }
    window = w;
    WatchDisplayConnection();
    if (SDL_GetWindowFlags(w) & SDL_WINDOW_OPENGL) {
        glContext = SDL_GL_CreateContext(w);
        if (!glContext) {
            log.Warning(std::string("Host: no OpenGL ES 3 context: ") + SDL_GetError());
        } else {
            // The offscreen and dummy drivers accept a swap interval but present nothing, so they never wait.
            const char* driver = SDL_GetCurrentVideoDriver();
            bool realDisplay = driver && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
            vsyncActive =
                options.vsync && realDisplay && SDL_GL_SetSwapInterval(1) == 0 && SDL_GL_GetSwapInterval() != 0;
            if (!vsyncActive) {
                SDL_GL_SetSwapInterval(0);
            }
            const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
            log.Info(std::string("Host: ") + SDL_GetCurrentVideoDriver() + " video, " + (version ? version : "?"));
            Engine::Get().SetGraphics(std::make_shared<GlDevice>());
        }
    }
    Engine::Get().SetScreen(std::make_shared<SdlScreen>(w));
    Engine::Get().Input().SetClipboardReader([] {
        std::string text;
        if (char* clip = SDL_GetClipboardText()) {
            text = clip;
            SDL_free(clip);
        }
        return text;
    });
    Engine::Get().SetHasWindow(true);
    return true;
}

void Host::PumpEvents(IHostApplication& app) {
    EngineInput& input = Engine::Get().Input();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT:
            quitRequested = true;
            break;
        case SDL_KEYDOWN:
            if (KeyCode k = MapKey(e.key.keysym.sym); k != KeyCode::None) {
                input.KeyDown(k);
            }
            break;
        case SDL_TEXTINPUT:
            input.AddTypedText(BoundedText(e.text.text, sizeof(e.text.text)));
            input.SetCompositionText({});
            break;
        case SDL_TEXTEDITING:
            input.SetCompositionText(BoundedText(e.edit.text, sizeof(e.edit.text)));
            break;
        case SDL_KEYUP:
            if (KeyCode k = MapKey(e.key.keysym.sym); k != KeyCode::None) {
                input.KeyUp(k);
            }
            break;
        case SDL_MOUSEMOTION: {
            // Window coordinates have y down; the game's screen space has y up, in drawable pixels.
            int ww = 0, wh = 0;
            SDL_GetWindowSize(static_cast<SDL_Window*>(window), &ww, &wh);
            IEngineScreen& screen = Engine::Get().Screen();
            float sx = ww > 0 ? static_cast<float>(screen.Width()) / ww : 1.0f;
            float sy = wh > 0 ? static_cast<float>(screen.Height()) / wh : 1.0f;
            input.SetMousePosition(e.motion.x * sx, (wh - e.motion.y) * sy);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
            // Mouse events SDL makes from fingers are left out: the fingers arrive as touches.
            if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) {
                input.MouseButtonDown();
            }
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) {
                input.MouseButtonUp();
            }
            break;
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID) {
                break;
            }
            const float notches = static_cast<float>(e.wheel.y);
            input.AddWheel(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -notches : notches);
            break;
        }
        case SDL_MULTIGESTURE:
            // A touchpad's fingers are not on the screen: its pinch zooms about the pointer, as the wheel does.
            // A touch screen's fingers arrive as touches and pinch through them.
            if (SDL_GetTouchDeviceType(e.mgesture.touchId) != SDL_TOUCH_DEVICE_DIRECT) {
                input.AddPinch(e.mgesture.dDist);
            }
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            if (SDL_GetTouchDeviceType(e.tfinger.touchId) == SDL_TOUCH_DEVICE_INDIRECT_RELATIVE ||
                SDL_GetTouchDeviceType(e.tfinger.touchId) == SDL_TOUCH_DEVICE_INDIRECT_ABSOLUTE) {
                break; // touchpad fingers: their gesture above, their pointer as the mouse
            }
            // Normalised window coordinates (y down) to drawable pixels with y up.
            IEngineScreen& screen = Engine::Get().Screen();
            float x = e.tfinger.x * static_cast<float>(screen.Width());
            float y = (1.0f - e.tfinger.y) * static_cast<float>(screen.Height());
            const int id = SmallFingerId(static_cast<long long>(e.tfinger.fingerId), e.type == SDL_FINGERDOWN);
            if (id < 0) {
                break;
            }
            if (e.type == SDL_FINGERDOWN) {
                input.FingerDown(id, x, y, e.tfinger.pressure);
            } else if (e.type == SDL_FINGERMOTION) {
                input.FingerMotion(id, x, y, e.tfinger.pressure);
            } else {
                input.FingerUp(id, x, y);
                ForgetFinger(static_cast<long long>(e.tfinger.fingerId));
            }
            break;
        }
        case SDL_APP_LOWMEMORY:
            app.OnMemoryWarning("low memory");
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
            case SDL_WINDOWEVENT_FOCUS_LOST:
                input.ReleaseAll();
                app.OnApplicationFocus(false);
                break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                app.OnApplicationFocus(true);
                break;
            case SDL_WINDOWEVENT_SIZE_CHANGED: {
                // The drawable's pixels, which differ from the event's window units on a high-density display.
                IEngineScreen& screen = Engine::Get().Screen();
                app.OnWindowResized(screen.Width(), screen.Height());
                break;
            }
            case SDL_WINDOWEVENT_MINIMIZED:
                if (!paused) {
                    paused = true;
                    app.OnApplicationPause(true);
                }
                break;
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_SHOWN:
                if (paused) {
                    paused = false;
                    app.OnApplicationPause(false);
                }
                break;
            default:
                break;
            }
            break;
        default:
            break;
        }
    }
}

int Host::SmallFingerId(long long sdlFinger, bool add) {
    for (int i = 0; i < MaxFingers; ++i) {
        if (fingerUsed[i] && fingers[i] == sdlFinger) {
            return i;
        }
    }
    if (!add) {
        return -1;
    }
    for (int i = 0; i < MaxFingers; ++i) {
        if (!fingerUsed[i]) {
            fingerUsed[i] = true;
            fingers[i] = sdlFinger;
            return i;
        }
    }
    return -1;
}

void Host::ForgetFinger(long long sdlFinger) {
    for (int i = 0; i < MaxFingers; ++i) {
        if (fingerUsed[i] && fingers[i] == sdlFinger) {
            fingerUsed[i] = false;
        }
    }
}

void Host::Present(const IHostApplication& app) {
    if (!glContext) {
        return;
    }
    float c[4];
    app.ClearColor(c);
    glViewport(0, 0, Engine::Get().Screen().Width(), Engine::Get().Screen().Height());
    glClearColor(c[0], c[1], c[2], c[3]);
    glClear(GL_COLOR_BUFFER_BIT);
    Engine::Get().Graphics().Render(Engine::Get().Screen().Width(), Engine::Get().Screen().Height());
    SDL_GL_SwapWindow(static_cast<SDL_Window*>(window));
}

bool Host::RunFrame(IHostApplication& app, float delta) {
    displayApplication = &app;
    PumpEvents(app);
    if (Engine::Get().TakeQuitRequest()) {
        quitRequested = true; // the application asked to end, as the window's close does
    }
    if (quitRequested) {
        return false;
    }
    stepper.Step(app, delta);
    Present(app);
    return true;
}

int Host::Run(IHostApplication& app) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    Engine::Get().Time().SetRealtimeSource(
        [start] { return std::chrono::duration<double>(Clock::now() - start).count(); });
    // A start-up that throws leaves a half-made application: no frame and no quit callback run on it.
    try {
        app.Start();
    } catch (const std::exception& e) {
        Engine::Get().Log().Warning(std::string("Host: the application failed to start: ") + e.what());
        return 1;
    } catch (...) {
        Engine::Get().Log().Warning("Host: the application failed to start: unknown exception");
        return 1;
    }

    stepper.Reset();
    auto last = Clock::now();
    int frames = 0;
    while (!quitRequested) {
        auto now = Clock::now();
        float delta = std::chrono::duration<float>(now - last).count();
        last = now;
        if (!RunFrame(app, delta)) {
            break;
        }
        ++frames;
        if (options.maxFrames >= 0 && frames >= options.maxFrames) {
            break;
        }
        // Hold the target frame rate when vsync does not (offscreen, no context, a driver without it, or off);
        // with vsync the swap has already waited for the display.
        int target = Engine::Get().Time().TargetFrameRate();
        if (!vsyncActive && target > 0) {
            auto frameEnd =
                now + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / target));
            auto after = Clock::now();
            if (after < frameEnd) {
                std::this_thread::sleep_until(frameEnd);
            }
        }
    }
    // From here on a lost display only ends the process: the quit below saves what there is to save.
    displayApplication = nullptr;
    app.OnApplicationQuit();
    return 0;
}
