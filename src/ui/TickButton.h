#pragma once
// The round confirm and cancel buttons of popups: a ring with a tick, or a disc with a cross. Their colours are
// worked out on theme changes only, so they show the enabled state of the last theme change. Without a theme they
// take day or night by the profile's night mode.

#include "content/CircadianColor.h"
#include "ui/AnimButton.h"

#include <memory>

class FSpriteGroup;

// What the two have in common: the picture (its first part black, or dim grey while disabled), its square hit
// box of half-side 0.85 x size, and the colour of the mark (second part): the ring's colour, or `markColor`.
class ConfirmationButton : public AnimButton {
public:
    ~ConfirmationButton() override;
    void HandleThemeChanged(const Theme* theme) override;
    FSpriteGroup& Picture() const { return *icon; }

protected:
    ConfirmationButton(std::unique_ptr<FSpriteGroup> picture, const Theme* theme, float size,
                       const CircadianColor* markColor, ButtonContext* context);

private:
    std::unique_ptr<FSpriteGroup> icon;
    const CircadianColor* markColor; // null: the ring's colour
    bool isDark = false;
};

class TickButton : public ConfirmationButton {
public:
    TickButton(const Theme* theme, float size, int layer, ButtonContext* context);
};

class CrossButton : public ConfirmationButton {
public:
    CrossButton(const Theme* theme, float size, int layer, ButtonContext* context);
};
