#pragma once
// Keys that buttons handled this frame, so that two buttons do not both act on one key press.

#include "engine/EngineInput.h"

#include <vector>

class ButtonContext {
public:
    static void MarkHandled(KeyCode key);
    static bool IsHandled(KeyCode key);
    static void ClearHandledKeys();
    static std::size_t HandledCount();
};
