#pragma once
// A round page button of the help panel: a filled dot, black while its page is shown and grey otherwise. It is a
// radio member of its context, so selecting one page deselects the others; its hit box is a square one and a
// half times its size. Owned by the help panel. Main thread only.

#include "engine/Color.h"
#include "ui/AnimButton.h"

#include <memory>

class FGeoSprite;
class Theme;

class FAQSelectButton : public AnimButton {
public:
    FAQSelectButton(int index, float size, bool initialState, ButtonContext* context, const Theme* theme = nullptr);
    ~FAQSelectButton() override;

    int FAQIndex() const { return faqIndex; }
    float Size() const { return size; }
    // Black when selected, grey otherwise.
    void UpdateColor();
    // Paints the dot directly.
    void SetSelectedColor(Color32 color);
    Color32 DotColor() const;
    const FGeoSprite& Circle() const { return *circle; }

    void HandleThemeChanged(const Theme* newTheme) override;
    void HandleSelectedButtonChanged(UI::Button* selectedButton) override;
    void HandleSelectedChanged(bool value) override;
    std::string ToString() const override { return "[FAQSelectButton]"; }

private:
    int faqIndex;
    float size;
    const Theme* theme;
    std::unique_ptr<FGeoSprite> circle;
};
