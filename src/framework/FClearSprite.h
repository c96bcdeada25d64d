#pragma once
// The background clear: a quad covering the screen in the theme's background colour.

#include "engine/Color.h"

class FClearSprite {
public:
    void Update() {}
    void HandleResolutionChanged() {}
    const Color& ClearColor() const { return color; }
    void SetClearColor(const Color& value) { color = value; }

private:
    Color color = Color::White();
};
