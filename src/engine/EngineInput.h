#pragma once
// Keys held and pressed this frame, and the mouse position in screen pixels (origin bottom-left, y up, as the
// game's coordinate conventions expect). The host fills it from its events; tests set it directly.

#include <bitset>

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

class EngineInput {
public:
    bool GetKey(KeyCode key) const { return held.test(Index(key)); }
    bool GetKeyDown(KeyCode key) const { return pressed.test(Index(key)); }
    MousePosition Mouse() const { return mouse; }
    bool IsControlHeld() const { return GetKey(KeyCode::LeftControl) || GetKey(KeyCode::RightControl); }

    // Host side.
    void BeginFrame() { pressed.reset(); }
    void KeyDown(KeyCode key) {
        if (!held.test(Index(key))) {
            pressed.set(Index(key));
        }
        held.set(Index(key));
    }
    void KeyUp(KeyCode key) { held.reset(Index(key)); }
    void ReleaseAll() { held.reset(); }
    void SetMousePosition(float x, float y) { mouse = {x, y}; }

private:
    static std::size_t Index(KeyCode key) { return static_cast<std::size_t>(key); }
    std::bitset<static_cast<std::size_t>(KeyCode::Count)> held;
    std::bitset<static_cast<std::size_t>(KeyCode::Count)> pressed;
    MousePosition mouse;
};
