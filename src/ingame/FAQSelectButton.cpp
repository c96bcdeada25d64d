/*
 * Draws a page's dot as a filled circle and keeps its colour in step with selection and theme. The
 * constructor, the theme handler and both selection handlers end in UpdateColor, which reads the
 * selected flag and the stored theme. The circle is held here but lent to the child list by raw
 * pointer, so it must exist before the first colour update and leave that list before it is
 * destroyed.
 */
#include "ingame/FAQSelectButton.h"

#include "content/UIConstants.h"
#include "framework/FGeo.h"
#include "framework/FGeoSprite.h"
#include "framework/FPath.h"
#include "framework/Scene.h"
#include "music/UIEventType.h"
#include "ui/ButtonContext.h"

namespace {

std::shared_ptr<FGeo> Dot(float radius) {
    FPath path(true);
    path.AddCircle({0.0f, 0.0f}, radius, 1.0f);
    std::shared_ptr<FGeo> geo = path.Fill(FFillType::TriangleFanMidpoint, std::nullopt, true);
    // A fill that yields no geometry is passed on as null instead of being built.
    if (geo) {
        geo->Build();
    }
    return geo;
}

} // namespace

FAQSelectButton::FAQSelectButton(int index, float buttonSize, bool initialState, ButtonContext* context,
                                 const Theme* buttonTheme)
    : AnimButton(context), faqIndex(index), size(buttonSize), theme(buttonTheme) {
    SetAudioProfile(UIAudioProfile::Checkbox);
    const int partition = Scene::Current() ? Scene::Current()->MenuGeoPartitionId() : -1;
    circle = std::make_unique<FGeoSprite>(Dot(size * 0.5f), partition, 1);
    AddChild(circle.get());
    SetIsRadio(true);
    const float side = 1.5f * size;
    // The rectangle is centred on the dot: size 20 gives a side of 30, starting at -15, around a
    // dot of radius 10.
    SetHitbox({-side * 0.5f, -side * 0.5f, side, side});
    SetIsSelected(initialState);
    UpdateColor();
}

FAQSelectButton::~FAQSelectButton() {
    RemoveAllChildren();
}

void FAQSelectButton::UpdateColor() {
    const CircadianColor& color = IsSelected() ? UI::Constants::BLACK : UI::Constants::GREY;
    SetSelectedColor(color.GetColor(theme));
}

void FAQSelectButton::SetSelectedColor(Color32 color) {
    circle->SetColor(color);
}

Color32 FAQSelectButton::DotColor() const {
    return circle->color();
}

void FAQSelectButton::HandleThemeChanged(const Theme* newTheme) {
    AnimButton::HandleThemeChanged(newTheme);
    // Stored before UpdateColor, which resolves the colour through this pointer.
    theme = newTheme;
    UpdateColor();
}

void FAQSelectButton::HandleSelectedButtonChanged(UI::Button*) {
    UpdateColor();
    // With nothing under the pointer every dot takes its resting size again: the page shown large, the others
    // shrunk (a page turned by a key or a swipe would otherwise leave the new page's dot shrunk).
    if (ButtonContext* context = Context(); context != nullptr && context->OverButton() == nullptr) {
        AnimButton::HandleOverButtonChanged(nullptr);
    }
}

void FAQSelectButton::HandleSelectedChanged(bool value) {
    AnimButton::HandleSelectedChanged(value);
    UpdateColor();
}
