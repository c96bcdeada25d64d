#pragma once
// A one-line text value in a black box: a tap on the box opens its own keyboard prompt (or the owner's handler),
// and the prompt's answer becomes the shown value. Disabled, it is grey and cannot be opened.

#include "engine/Rect.h"
#include "text/StringId.h"
#include "ui/ButtonContext.h"
#include "ui/Element.h"

#include <functional>
#include <memory>
#include <string>

class FGeoSprite;
class Font;
struct FTouch;
class Label;
class Menu;
class Theme;
class TouchKeyboardPromptScreen;
namespace UI {
class Button;
}

class TextField : public Element {
public:
    using OpenHandler = std::function<void(UI::Button*, const FTouch*)>;

    // With its own prompt showing `promptText`.
    TextField(const Theme* theme, Menu& menu, Font* font, float labelWidth, float padding, StringId defaultValue,
              StringId promptText, int layer);
    // Without a prompt: a tap calls `onOpen`, and the owner takes the input itself.
    TextField(const Theme* theme, Menu& menu, Font* font, float labelWidth, float padding, OpenHandler onOpen,
              StringId defaultValue, int layer);
    TextField(const Theme* theme, Menu& menu, Font* font, float labelWidth, float padding, bool createPopupPrompt,
              StringId defaultValue, StringId promptText, int layer);
    ~TextField() override;

    const std::string& Value() const { return value; }
    // Shows `text` as if it had been typed; null shows nothing.
    void SetValue(const char* text);
    void SetValue(const std::string& text) { SetValue(text.c_str()); }
    bool IsEnabled() const { return isEnabled; }
    void SetIsEnabled(bool enabled);

    void OnOpenInput(UI::Button* button, const FTouch* touch);
    void OnPromptDone(const std::string& text);
    void DrawBox();
    void HandleThemeChanged(const Theme* newTheme) override;
    void Release();

    const Rect& Dimensions() const { return dimensions; }
    float TextHeight() const { return textHeight; }
    UI::Button* OpenInputButton() const { return openInputButton.get(); }
    Label* ValueLabel() const { return valueLabel.get(); }
    FGeoSprite* BoxSprite() const { return boxSprite.get(); }
    TouchKeyboardPromptScreen* Prompt() const { return textPopupPrompt.get(); }
    ButtonContext& GetButtonContext() { return buttonContext; }

private:
    void UpdateColors();

    const Theme* theme;
    Menu& menu;
    ButtonContext buttonContext;
    std::unique_ptr<UI::Button> openInputButton;
    std::unique_ptr<Label> valueLabel;
    std::unique_ptr<FGeoSprite> boxSprite;
    std::string value;
    Rect dimensions;
    int layer;
    float textHeight = 0.0f;
    bool isEnabled = true;
    std::unique_ptr<TouchKeyboardPromptScreen> textPopupPrompt;
    bool released = false;
};
