#pragma once
// The folded page corner over the selected city card that turns the card to its other city: the corner of the
// next page in dark grey and the folded flap in light grey, both scaled by Size (0 hides it). It grows while
// the pointer is over it and wins over the card below it.

#include "content/CircadianColor.h"
#include "engine/TweenHandle.h"
#include "ui/HitboxButton.h"

#include <memory>

class FInstancedGeoSprite;

class DogEarButton : public HitboxButton {
public:
    static constexpr CircadianColor NEXT_PAGE_CORNER_COLOR{Color32(97, 97, 89, 255), Color32(177, 169, 160, 255)};
    static constexpr CircadianColor NEXT_PAGE_CORNER_ALTERNATE_COLOR{Color32(177, 169, 160, 255),
                                                                     Color32(179, 175, 168, 255)};
    static constexpr CircadianColor BACK_CORNER_COLOR{Color32(233, 233, 233, 255), Color32(217, 217, 217, 255)};
    static constexpr CircadianColor BACK_CORNER_ALTERNATE_COLOR{Color32(217, 217, 217, 255),
                                                                Color32(235, 235, 235, 255)};

    explicit DogEarButton(ButtonContext* context);
    ~DogEarButton() override;

    float Size() const;
    void SetSize(float value);
    // 0: the main city's colours, 1: the alternate city's.
    void SetAlternateColorT(float t);
    bool IsHighPriority() const override { return true; }
    void HandleOverChanged(bool value) override;
    void HandleThemeChanged(const Theme* theme) override;
    void Release() override;
    std::string ToString() const override { return "[UI.DogEarButton]"; }

    const FInstancedGeoSprite& NextPageCorner() const { return *nextPageCornerSprite; }
    const FInstancedGeoSprite& BackCorner() const { return *backCornerSprite; }

private:
    void UpdateColors();

    std::unique_ptr<FInstancedGeoSprite> nextPageCornerSprite;
    std::unique_ptr<FInstancedGeoSprite> backCornerSprite;
    TweenHandle currentTween;
    bool isOver = false;
    float alternateColorT = 0.0f;
    const Theme* theme = nullptr;
};
