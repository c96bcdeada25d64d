#pragma once
// A developer's probe for pointer input: a click writes "aaa" to the engine log.

#include "framework/FTouch.h"

class Test {
public:
    void OnPointerClick(const FTouch& touch);
    void OnPointerDown(const FTouch&) {}
    void OnPointerUp(const FTouch&) {}
};
