#pragma once
// Keys held and pressed this frame, and the mouse position in screen pixels (origin bottom-left, y up, as the
// game's coordinate conventions expect). The host fills it from its events; tests set it directly.

#include <bitset>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

enum class KeyCode : int {
    None = 0,
    LeftControl,
    RightControl,
    LeftShift,
    RightShift,
    LeftAlt,
    RightAlt,
    Escape,
    Return,
    Space,
    Backspace,
    Tab,
    LeftArrow,
    RightArrow,
    UpArrow,
    DownArrow,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Alpha0,
    Alpha1,
    Alpha2,
    Alpha3,
    Alpha4,
    Alpha5,
    Alpha6,
    Alpha7,
    Alpha8,
    Alpha9,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    Count
};

struct MousePosition {
    float x = 0.0f;
    float y = 0.0f;
};

// A finger on a touch screen, in screen pixels (origin bottom-left, y up). Phase: 0 began, 1 moved, 2 stationary,
// 3 ended, 4 cancelled.
struct EngineTouch {
    int fingerId = 0;
    float x = 0.0f;
    float y = 0.0f;
    float deltaX = 0.0f;
    float deltaY = 0.0f;
    float deltaTime = 0.0f;
    int tapCount = 1;
    int phase = 0;
    float pressure = 1.0f;
    float maximumPossiblePressure = 1.0f;
};

class EngineInput {
public:
    bool GetKey(KeyCode key) const { return held.test(Index(key)); }
    bool GetKeyDown(KeyCode key) const { return pressed.test(Index(key)); }
    MousePosition Mouse() const { return mouse; }
    bool IsControlHeld() const { return GetKey(KeyCode::LeftControl) || GetKey(KeyCode::RightControl); }
    bool MousePresent() const { return mousePresent; }
    // The left button: went down this frame, is held, went up this frame (down and up may both be true).
    bool GetMouseButtonDown() const { return mouseDown; }
    bool GetMouseButton() const { return mouseHeld; }
    bool GetMouseButtonUp() const { return mouseUp; }
    const std::vector<EngineTouch>& Touches() const { return touches; }
    // The mouse wheel's notches this frame (positive: turned away from the player, to zoom in) and a touchpad's
    // pinch (the change of the fingers' spread, in touchpad widths; positive: spread apart).
    float WheelDelta() const { return wheel; }
    float PinchDelta() const { return pinch; }
    bool TouchPressureSupported() const { return touchPressureSupported; }
    // Text the keyboard (or an input method) committed this frame, as the host received it: raw bytes that the
    // reader must still check. At most MaxTextBytesPerFrame bytes are kept; the rest of a flood is dropped.
    static constexpr std::size_t MaxTextBytesPerFrame = 1024;
    const std::string& TypedText() const { return typedText; }
    // The input method's text still being composed (not committed); empty when none. Bounded like TypedText.
    const std::string& CompositionText() const { return compositionText; }
    // The system clipboard's text ("" when it holds none); raw bytes, unbounded: the reader cuts it.
    std::string ClipboardText() const { return clipboardReader ? clipboardReader() : std::string(); }

    // Host side.
    void BeginFrame() {
        pressed.reset();
        mouseDown = false;
        mouseUp = false;
        wheel = 0.0f;
        pinch = 0.0f;
        typedText.clear();
        // Fingers that ended last frame are gone; the others stand still until they move again.
        std::size_t kept = 0;
        for (std::size_t i = 0; i < touches.size(); ++i) {
            if (touches[i].phase == 3 || touches[i].phase == 4) {
                continue;
            }
            touches[i].phase = 2;
            touches[i].deltaX = touches[i].deltaY = 0.0f;
            touches[kept++] = touches[i];
        }
        touches.resize(kept);
    }
    void KeyDown(KeyCode key) {
        if (!held.test(Index(key))) {
            pressed.set(Index(key));
        }
        held.set(Index(key));
    }
    void KeyUp(KeyCode key) { held.reset(Index(key)); }
    void ReleaseAll() { held.reset(); }
    void AddWheel(float notches) { wheel += notches; }
    void AddPinch(float spread) { pinch += spread; }
    void SetMousePosition(float x, float y) { mouse = {x, y}; }
    void SetMousePresent(bool value) { mousePresent = value; }
    void MouseButtonDown() {
        mouseDown = true;
        mouseHeld = true;
    }
    void MouseButtonUp() {
        if (mouseHeld || mouseDown) {
            mouseUp = true;
        }
        mouseHeld = false;
    }
    // Finger events of the host, in screen pixels. At most 16 fingers are followed; more are ignored.
    void FingerDown(int fingerId, float x, float y, float pressure) {
        if (EngineTouch* t = Finger(fingerId)) {
            t->x = x;
            t->y = y;
            t->pressure = pressure;
            return;
        }
        if (touches.size() < 16) {
            EngineTouch t;
            t.fingerId = fingerId;
            t.x = x;
            t.y = y;
            t.phase = 0;
            t.pressure = pressure;
            touches.push_back(t);
        }
    }
    void FingerMotion(int fingerId, float x, float y, float pressure) {
        if (EngineTouch* t = Finger(fingerId)) {
            t->deltaX += x - t->x;
            t->deltaY += y - t->y;
            t->x = x;
            t->y = y;
            t->pressure = pressure;
            if (t->phase == 2) {
                t->phase = 1;
            }
        }
    }
    void FingerUp(int fingerId, float x, float y) {
        if (EngineTouch* t = Finger(fingerId)) {
            t->x = x;
            t->y = y;
            t->phase = 3;
        }
    }
    // The host (or a test) replaces the frame's touches.
    std::vector<EngineTouch>& MutableTouches() { return touches; }
    void SetTouchPressureSupported(bool value) { touchPressureSupported = value; }
    void AddTypedText(std::string_view text) {
        const std::size_t room = MaxTextBytesPerFrame - typedText.size();
        typedText.append(text.substr(0, room));
    }
    void SetCompositionText(std::string_view text) { compositionText.assign(text.substr(0, MaxTextBytesPerFrame)); }
    // The host installs the system clipboard; a test installs its own (or none).
    void SetClipboardReader(std::function<std::string()> reader) { clipboardReader = std::move(reader); }

private:
    EngineTouch* Finger(int fingerId) {
        for (EngineTouch& t : touches) {
            if (t.fingerId == fingerId && t.phase != 3 && t.phase != 4) {
                return &t;
            }
        }
        return nullptr;
    }
    static std::size_t Index(KeyCode key) { return static_cast<std::size_t>(key); }
    std::bitset<static_cast<std::size_t>(KeyCode::Count)> held;
    std::bitset<static_cast<std::size_t>(KeyCode::Count)> pressed;
    MousePosition mouse;
    bool mousePresent = true;
    bool mouseDown = false;
    bool mouseHeld = false;
    bool mouseUp = false;
    bool touchPressureSupported = false;
    float wheel = 0.0f;
    float pinch = 0.0f;
    std::vector<EngineTouch> touches;
    std::string typedText;
    std::string compositionText;
    std::function<std::string()> clipboardReader;
};
