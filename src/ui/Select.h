#pragma once
// The option picker of the options and studio screens: a left arrow, the current option's text, a right arrow, or a row
// of position dots in place of the text. The arrows step through the options, stopping at the ends or wrapping around;
// every change of selection raises SignalChange once. The arrows have an arbitration group of their own, updated every
// frame while the select is unlocked.

#include "engine/Rect.h"
#include "engine/Signal.h"
#include "framework/FContainer.h"
#include "text/LocalizedString.h"
#include "text/StringKey.h"
#include "ui/Element.h"

#include <memory>
#include <string>
#include <variant>
#include <vector>

class ButtonContext;
class FInstancedGeoSprite;
class Font;
class Icon;
class IconButton;
class Label;
class Theme;

// What an option stands for; options are found again by equal data.
using SelectData = std::variant<std::monostate, int, std::string>;

class SelectOption : public FContainer {
public:
    // The option's text font by device class.
    static Font* LabelFont();

    SelectOption(const Theme* theme, const StringKey& key, SelectData value, int layer);
    SelectOption(const Theme* theme, const LocalizedString& text, SelectData value, int layer);
    ~SelectOption() override;

    bool IsEnabled() const { return isEnabled; }
    void SetIsEnabled(bool value);
    int Index() const { return index; }
    void SetIndex(int value) { index = value; }
    const SelectData& Data() const { return optionData; }
    Label& GetLabel() { return *label; }
    void HandleThemeChanged(const Theme* theme);

private:
    void Init(std::unique_ptr<Label> optionLabel);
    void UpdateColor();

    std::unique_ptr<Label> label;
    bool isDark = false;
    bool isEnabled = true;
    int index = 0;
    SelectData optionData;
};

class Select : public Element {
public:
    static constexpr float ArrowTouchTolerance = 29.0f;
    static constexpr float DotSelectedScale = 15.0f;
    static constexpr float DotUnselectedScale = 10.0f;
    static constexpr float DotSpacing = 32.0f;

    Select(const Theme* theme, bool canLoop, float optionWidth, int layer, bool useDots);
    ~Select() override;

    void AddOption(const StringKey& key, SelectData value, bool isSelected);
    void AddOption(const LocalizedString& text, SelectData value, bool isSelected);

    int SelectionIndex() const { return selectionIndex; }
    void SetSelectionIndex(int value);
    // Null when nothing is selected.
    SelectOption* Selection() const;
    bool SelectOptionWithData(const SelectData& wanted);
    void SelectRandomOption();
    void Clear();
    int OptionCount() const { return static_cast<int>(options.size()); }
    SelectOption& Option(int i) { return *options[static_cast<std::size_t>(i)]; }
    FInstancedGeoSprite& Dot(int i) { return *dots[static_cast<std::size_t>(i)]; }

    bool IsEnabled() const { return isEnabled; }
    void SetIsEnabled(bool value);
    const Rect& Dimensions() const { return dimensions; }
    float TextHeight() const { return textHeight; }
    IconButton& LeftButton() { return *leftButton; }
    IconButton& RightButton() { return *rightButton; }
    // The arrows' steps, as their clicks take them.
    void OnLeft();
    void OnRight();

    virtual void Release();
    void HandleThemeChanged(const Theme* newTheme) override;
    void HandleLockChanged() override;
    std::string ToString() const override { return "[UI.Select]"; }

    Signal<Select*> SignalChange;

private:
    void AddOption(std::unique_ptr<SelectOption> option, bool isSelected);
    void Show(int index, bool shown);
    void UpdateButtons();
    void UpdateDots();
    void PaintDot(int index, bool selected);

    const Theme* theme;
    std::unique_ptr<ButtonContext> buttonContext;
    std::unique_ptr<IconButton> leftButton;
    std::unique_ptr<IconButton> rightButton;
    std::vector<std::unique_ptr<SelectOption>> options;
    std::vector<std::unique_ptr<FInstancedGeoSprite>> dots;
    int selectionIndex = -1;
    Rect dimensions;
    int layer;
    float textHeight;
    float arrowSize;
    bool canLoop;
    bool isEnabled = true;
    bool useDots;
};
