#pragma once
// A checkbox that is one icon, in dark grey: full alpha when checked, half when not.

#include "ui/Checkbox.h"
#include "ui/Icon.h"

#include <memory>

class FLabel;

class IconCheckbox : public Checkbox {
public:
    IconCheckbox(const Theme* theme, std::unique_ptr<Icon> icon, bool initialState, ButtonContext* context);
    ~IconCheckbox() override;

    void AddLabel(FLabel* label);
    Icon& GetIcon() const { return *icon; }

    void HandleCheckedChanged(bool value) override;
    void HandleThemeChanged(const Theme* theme) override;

private:
    std::unique_ptr<Icon> icon;
};
