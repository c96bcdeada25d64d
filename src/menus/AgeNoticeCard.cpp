/*
 * Builds a notice panel and a backdrop square, then shows, hides and releases the two together.
 * The constructor lays both out around the origin; AttachTo then moves them to their position and
 * hands them to the frame. Release takes them out again, at the latest from the destructor, and
 * its flag makes repeated calls harmless.
 */
#include "menus/AgeNoticeCard.h"
#include "content/UIConstants.h"
#include "framework/FInstancedGeoSprite.h"
#include "framework/Scene.h"
#include "geometry/GeoFactory.h"
#include "text/Locale.h"
#include "text/LocaleDatabase.h"
#include "text/StringId.h"
#include "ui/Frame.h"
#include "ui/Label.h"
#include "ui/Panel.h"
#include "ui/TickButton.h"

#include <utility>

namespace {

LocalizedString ChineseText(StringId id) {
    std::shared_ptr<const Locale> zh = LocaleDatabase::Instance().GetLocale("zh_CN");
    // Without a zh_CN locale in the database, the text comes from the ordinary label lookup.
    return zh ? zh->GetString(StringKey(id)) : Label::Lookup(StringKey(id));
}

} // namespace

AgeNoticeCard::AgeNoticeCard(const Theme* theme, const Layout& layout, std::function<void()> onDismiss) {
    const float width = layout.width;
    panel = std::make_unique<Panel>(theme, width, false, nullptr);
    Label* heading =
        panel->AddText(ChineseText(StringId::AAK_AGE_NOTICE_HEADING), layout.headingFont, UI::Constants::BLACK,
                       TextHeight::CHARACTER, 0.0f, 0.0f, false, TextJustification::Center);
    heading->SetAnchorX(0.5f);
    heading->SetPosition(width / 2.0f, layout.headingY);
    Label* notice = panel->AddParagraph(ChineseText(StringId::AAK_AGE_NOTICE), layout.noticeFont,
                                        TextJustification::Left, 4.0f, 4.0f);
    notice->SetAnchorX(0.0f);
    notice->SetPosition(0.0f, layout.noticeY);
    // The callback is moved into the handler, which outlives the constructor; an empty one makes
    // the tick do nothing.
    tick = panel->AddTickButton(layout.tickSize, 1, [dismiss = std::move(onDismiss)](UI::Button*, const FTouch*) {
        if (dismiss) {
            dismiss();
        }
    });
    panel->AddElement(*tick, {width / 2.0f, layout.tickY});
    panel->Build(0.5f, 0.0f);

    Scene* scene = Scene::Current();
    backdrop = std::make_unique<FInstancedGeoSprite>(GeoFactory::Instance().UnitSquare(),
                                                     scene ? scene->MenuGeoPartitionId() : 0, 0);
    const float top = layout.headingY + layout.backdropMargin;
    // tickY is the middle of the tick, hence the half size. With headingY 200, tickY -200 and the
    // default sizes, top is 240 and bottom -275, giving a vertical scale of 257.5 centred at
    // -17.5.
    const float bottom = layout.tickY - layout.tickSize * 0.5f - layout.backdropMargin;
    backdrop->SetScaleX(0.5f * width + layout.backdropMargin);
    backdrop->SetScaleY(0.5f * (top - bottom));
    backdrop->SetPosition(0.0f, 0.5f * (top + bottom));
    // Has to follow the creation of the backdrop, which it colours.
    UpdateCardColor(theme);
}

AgeNoticeCard::~AgeNoticeCard() {
    Release();
}

void AgeNoticeCard::AttachTo(UI::Frame& frame, Vector2 position) {
    // Adds to the offset set by the constructor, which keeps the card centred behind its text. A
    // second call would shift the backdrop again.
    backdrop->SetPosition(backdrop->GetPosition().x + position.x, backdrop->GetPosition().y + position.y);
    frame.AddChild(backdrop.get());
    frame.AddPanel(*panel);
    if (position.x != 0.0f || position.y != 0.0f) {
        panel->SetPosition(position);
    }
}

void AgeNoticeCard::UpdateCardColor(const Theme* theme) {
    Color32 card = UI::Constants::WHITE.GetColor(theme);
    // 235 of 255 is about 92 percent opaque.
    card.a = 235;
    backdrop->SetColor(card);
}

void AgeNoticeCard::SetIsVisible(bool visible) {
    panel->SetIsVisible(visible);
    backdrop->SetIsVisible(visible);
}

bool AgeNoticeCard::IsVisible() const {
    // SetIsVisible gives both parts the same state, so the panel answers for the backdrop too.
    return panel->isVisible();
}

void AgeNoticeCard::Release() {
    if (released) {
        return;
    }
    released = true;
    if (backdrop) {
        backdrop->RemoveFromContainer();
    }
    if (panel) {
        panel->Release();
    }
}
