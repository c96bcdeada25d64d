/*
 * Builds a text field from a hitbox button, a label and a stroked rectangle, which are members and
 * are handed to the element tree as raw pointers. A release of the button reaches either the
 * owner's handler or OnOpenInput, which shows the prompt; the prompt's answer returns through
 * OnPromptDone to SetValue, which keeps the string and the label in step. UpdateColors is the
 * common end of drawing, enabling and theme changes. Release ends the per-frame listening and may
 * be called before the destructor, which calls it again.
 */
#include "menus/TextField.h"

#include "content/Theme.h"
#include "content/UIConstants.h"
#include "framework/FGeo.h"
#include "framework/FGeoSprite.h"
#include "framework/FPath.h"
#include "framework/FSolidBrush.h"
#include "framework/Scene.h"
#include "ingame/NotificationSystem.h"
#include "menus/TouchKeyboardPromptScreen.h"
#include "text/LocaleDatabase.h"
#include "ui/FontMetrics.h"
#include "ui/HitboxButton.h"
#include "ui/Label.h"

namespace {

int MenuDetailPartition() {
    Scene* scene = Scene::Current();
    return scene ? scene->MenuDetailPartitionId() : -1;
}

} // namespace

TextField::TextField(const Theme* fieldTheme, Menu& owner, Font* font, float labelWidth, float padding,
                     StringId defaultValue, StringId promptText, int drawLayer)
    : TextField(fieldTheme, owner, font, labelWidth, padding, true, defaultValue, promptText, drawLayer) {}

TextField::TextField(const Theme* fieldTheme, Menu& owner, Font* font, float labelWidth, float padding,
                     OpenHandler onOpen, StringId defaultValue, int drawLayer)
    : TextField(fieldTheme, owner, font, labelWidth, padding, false, defaultValue, StringId::NONE, drawLayer) {
    // Calling an empty std::function throws, so an empty handler is left unconnected.
    if (onOpen) {
        openInputButton->SignalRelease.Connect(std::move(onOpen));
    }
}

TextField::TextField(const Theme* fieldTheme, Menu& owner, Font* font, float labelWidth, float padding,
                     bool createPopupPrompt, StringId defaultValue, StringId promptText, int drawLayer)
    : theme(fieldTheme), menu(owner), layer(drawLayer) {
    textHeight = FontMetrics::CurrentLineHeight(font);
    // The box is centred on the element's origin: a label width of 200, a padding of 10 and a line
    // height of 30 give a rectangle at (-110, -25) of 220 by 50.
    const float width = 2.0f * padding + labelWidth;
    const float height = 2.0f * padding + textHeight;
    dimensions = Rect(-width * 0.5f, -height * 0.5f, width, height);

    openInputButton = std::make_unique<HitboxButton>(dimensions, 0.0f, &buttonContext);
    AddChild(openInputButton.get());

    // The default text goes to the label alone; Value() stays empty until SetValue runs.
    const LocalizedString shown =
        defaultValue == StringId::NONE ? LocalizedString() : Label::Lookup(StringKey(defaultValue));
    valueLabel = std::make_unique<Label>(theme, shown, font, UI::Constants::BLACK, TextJustification::Left, -1.0f,
                                         MenuDetailPartition(), layer);
    valueLabel->SetAnchorX(0.5f);
    valueLabel->SetPosition(0.0f, 0.0f);
    AddChild(valueLabel.get());
    DrawBox();

    if (createPopupPrompt) {
        textPopupPrompt = std::make_unique<TouchKeyboardPromptScreen>(
            menu, scaleX(), promptText, [this](const std::string& text) { OnPromptDone(text); });
        openInputButton->SignalRelease.Connect(
            [this](UI::Button* button, const FTouch* touch) { OnOpenInput(button, touch); });
    }
    ListenForEarlyUpdate([this] { buttonContext.Update(); });
}

TextField::~TextField() {
    Release();
}

void TextField::Release() {
    if (released) {
        return;
    }
    released = true;
    // The listener captures this object, so it is removed before the button context it updates is
    // released.
    RemoveListenForEarlyUpdate();
    if (textPopupPrompt) {
        textPopupPrompt->Release();
    }
    buttonContext.Release();
}

void TextField::DrawBox() {
    if (boxSprite) {
        // The old sprite leaves the tree before the assignment below destroys it; otherwise the
        // parent would keep a dangling pointer.
        RemoveChild(boxSprite.get());
    }
    FPath path(true);
    path.AddPoint({dimensions.xMin(), dimensions.yMin()});
    path.AddPoint({dimensions.xMin(), dimensions.yMax()});
    path.AddPoint({dimensions.xMax(), dimensions.yMax()});
    path.AddPoint({dimensions.xMax(), dimensions.yMin()});
    const FSolidBrush brush(1.0f, 0.0f, 0.0f);
    std::shared_ptr<FGeo> geo = path.Stroke(brush, FStrokePosition::CENTER, true, 0.0f, std::nullopt, true);
    geo->Build();
    boxSprite = std::make_unique<FGeoSprite>(geo, MenuDetailPartition(), layer);
    AddChild(boxSprite.get());
    // A fresh sprite has not had the field's colour yet, so each redraw ends here.
    UpdateColors();
}

void TextField::SetValue(const char* text) {
    value = text ? text : "";
    std::shared_ptr<const Locale> locale = LocaleDatabase::Instance().CurrentLocale();
    valueLabel->SetText(LocalizedString(locale, value));
}

void TextField::OnPromptDone(const std::string& text) {
    SetValue(text.c_str());
}

void TextField::OnOpenInput(UI::Button*, const FTouch*) {
    NotificationSystem::Instance().DismissNotifications();
    // A field built with its owner's handler has no prompt, and the call then does no more than
    // dismiss notifications.
    if (textPopupPrompt) {
        textPopupPrompt->Show();
    }
}

void TextField::SetIsEnabled(bool enabled) {
    if (enabled == isEnabled) {
        return;
    }
    isEnabled = enabled;
    openInputButton->SetIsEnabled(enabled);
    UpdateColors();
}

void TextField::UpdateColors() {
    // Enabled is black; disabled is the theme's grey, or the constant grey while there is no
    // theme.
    const CircadianColor color = isEnabled ? UI::Constants::BLACK : theme ? theme->UiGreyColor() : UI::Constants::GREY;
    if (boxSprite) {
        boxSprite->SetColor(color.GetColor(theme));
    }
    if (valueLabel) {
        valueLabel->SetColor(color.GetColor(theme));
    }
}

void TextField::HandleThemeChanged(const Theme* newTheme) {
    Element::HandleThemeChanged(newTheme);
    // Stored before UpdateColors, which resolves its colours against this member.
    theme = newTheme;
    valueLabel->HandleThemeChanged(newTheme);
    UpdateColors();
}
