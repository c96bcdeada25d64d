#pragma once
// The round confirm and cancel buttons of popups: a ring with a tick, or a disc with a cross. Their colours are
// worked out on theme changes only, so they show the enabled state of the last theme change.

#include "ui/AnimButton.h"

#include <memory>

class FSpriteGroup;

class TickButton : public AnimButton {
public:
    TickButton(const Theme* theme, float size, int layer, ButtonContext* context);
    ~TickButton() override;
    void HandleThemeChanged(const Theme* theme) override;
    FSpriteGroup& Picture() const { return *icon; }

private:
    std::unique_ptr<FSpriteGroup> icon;
    bool isDark = false;
};

class CrossButton : public AnimButton {
public:
    CrossButton(const Theme* theme, float size, int layer, ButtonContext* context);
    ~CrossButton() override;
    void HandleThemeChanged(const Theme* theme) override;
    FSpriteGroup& Picture() const { return *icon; }

private:
    std::unique_ptr<FSpriteGroup> icon;
    bool isDark = false;
};
