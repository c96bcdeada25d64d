#pragma once
// A togglebox showing one icon per state (the sandbox station editor's shape switch); changing state swaps the
// icon, shrinking the old one away and growing the new one in when it animates.

#include "ui/Icon.h"
#include "ui/Togglebox.h"

#include <memory>
#include <vector>

class IconTogglebox : public Togglebox {
public:
    IconTogglebox(const Theme* theme, std::vector<std::unique_ptr<Icon>> icons, int initialState,
                  ButtonContext* context, bool doesAnimate);
    ~IconTogglebox() override;

    void SetIcon(int index, bool animate);
    Icon* CurrentIcon() const { return currentIcon; }
    Icon& GetIcon(int index) const { return *icons.at(static_cast<std::size_t>(index)); }

    void HandleToggleChanged(int newState) override;
    void HandleThemeChanged(const Theme* theme) override;

private:
    std::vector<std::unique_ptr<Icon>> icons;
    Icon* currentIcon = nullptr;
    bool doesAnimate = false;
};
