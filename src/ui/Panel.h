#pragma once
// The one layout tool of the interface: a vertical flow of texts, buttons, checkboxes, selectors and rules, built top
// to bottom with a cursor and then anchored as one block by Build. Afterwards it is only locked, unlocked, re-themed
// and reset by its frame, or cleared and built again.
//
// The cursor measures downwards from the top of the content (an item at the cursor gets y = -cursor in the body). Items
// ask for a top margin and leave a bottom margin; the two collapse to the larger, and the first item of a panel gets no
// top margin. Texts may share a row, all starting at its top.
//
// The panel owns the widgets its adders make (they live until Clear or the panel goes); widgets handed to it (AddText
// of a label, AddLabel, AddElement) stay their owner's. It owns its button context unless it was given a shared one,
// and then updates it once a frame in the framework's early update while unlocked.

#include "engine/EngineInput.h"
#include "engine/Rect.h"
#include "engine/Vector2.h"
#include "framework/FContainer.h"
#include "text/StringKey.h"
#include "ui/Button.h"
#include "ui/Label.h"

#include <functional>
#include <memory>
#include <vector>

class AaProfileData;
class ButtonContext;
class CityDefinition;
class CityScreenButton;
class CreateProfileButton;
class ProfileButton;
class CircadianColor;
class Checkbox;
class Element;
class FGeoSprite;
class TimerSprite;
class Font;
class GameArchive;
class Icon;
class IconButton;
class LabelButton;
class LocalizedString;
class OutlineIconCheckbox;
class IconCheckbox;
class SliderCheckbox;
class RadioButton;
class ReplayButton;
class ScrollPanel;
class Select;
class PlatformConnectionWidget;
class TickButton;
class CrossButton;
class Theme;

enum class ButtonFlags : int {
    DEFAULT = 0,
    SECONDARY = 1,
    RADIO = 2,
    DISABLED = 4,
    TINY = 8,
    SMALL = 16,
    MEDIUM = 32,
    MEDIUMLARGE = 64,
    LARGE = 128,
    XLARGE = 256,
    XXLARGE = 512,
};
constexpr ButtonFlags operator|(ButtonFlags a, ButtonFlags b) {
    return static_cast<ButtonFlags>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr bool HasFlag(ButtonFlags flags, ButtonFlags flag) {
    return (static_cast<int>(flags) & static_cast<int>(flag)) != 0;
}

enum class TextHeight : int { CHARACTER = 0, LINE = 1, NONE = 2 };
enum class CheckboxStyle : int { OPTION = 0, MENU = 1 };
enum class PlatformConnectionStyle : int { OPTION = 0, LEADERBOARD = 1, DAILYCHALLENGE = 2 };

class Panel : public FContainer {
public:
    using TouchEventDelegate = std::function<void(UI::Button*, const FTouch*)>;

    static constexpr float SPACE_SPACING = 10.0f;
    static constexpr float LABEL_SPACING = 40.0f;
    // The font of option texts, by device class.
    static Font* GenericFont();

    // A width of 0 or less: as wide as the first item.
    Panel(const Theme* theme, float width, bool isWidthMaxElementWidth, ButtonContext* sharedButtonContext);
    ~Panel() override;

    const Theme* GetTheme() const { return theme; }
    const Rect& Dimensions() const { return dimensions; }
    float Width() const { return dimensions.width; }
    void SetWidth(float value) { dimensions.width = value; }
    float Cursor() const { return cursor; }
    void SetCursor(float value) { cursor = value; }
    float Margin() const { return margin; }
    FContainer& Body() { return body; }
    ButtonContext* GetButtonContext() const { return buttonContext; }
    bool IsLocked() const { return isLocked; }
    void SetIsLocked(bool value);
    bool IsUpdating() const { return isUpdating; }
    void SetIsUpdating(bool value) { isUpdating = value; }
    bool TransformElementsLocally() const { return transformElementsLocally; }
    void SetTransformElementsLocally(bool value) { transformElementsLocally = value; }
    bool IsBuilding() const { return isBuilding; }

    // ---- Building ----
    void BeginRow();
    void EndRow(const CircadianColor* color = nullptr);
    void AddWhitespace(float height) { cursor += height; }
    void SetTopMargin(float value);
    void SetBottomMargin(float value);
    void SetAutoWidth(float value);

    Label* AddTitle(const StringKey& titleText, Font* font = nullptr, TextHeight height = TextHeight::CHARACTER,
                    float topMargin = 0.0f, float bottomMargin = 0.0f);
    Label* AddTitle(const LocalizedString& titleText, Font* font = nullptr, TextHeight height = TextHeight::CHARACTER,
                    float topMargin = 0.0f, float bottomMargin = 0.0f);
    Label* AddParagraph(const StringKey& text, Font* font = nullptr,
                        TextJustification justify = TextJustification::Left, float topMargin = 0.0f,
                        float bottomMargin = 0.0f, int layer = 1);
    Label* AddParagraph(const LocalizedString& text, Font* font = nullptr,
                        TextJustification justify = TextJustification::Left, float topMargin = 0.0f,
                        float bottomMargin = 0.0f);
    Label* AddText(const StringKey& text, Font* font, const CircadianColor& color, TextHeight height, float topMargin,
                   float bottomMargin, bool alignToPixel, TextJustification justify, int layer = 1);
    Label* AddText(const LocalizedString& text, Font* font, const CircadianColor& color, TextHeight height,
                   float topMargin, float bottomMargin, bool alignToPixel, TextJustification justify);
    // The text core on a label of the caller's.
    void AddText(Label& textNode, TextHeight height, float topMargin, float bottomMargin, bool alignToPixel);
    void AddLabel(Label& label, Vector2 position);
    void AddLabel(Label& label);

    LabelButton* AddButton(const StringKey& text, ButtonFlags flags = ButtonFlags::DEFAULT,
                           std::unique_ptr<Icon> icon = nullptr, TouchEventDelegate signalDelegate = {},
                           float anchorX = 0.0f, KeyCode shortcutKey = KeyCode::None, int layer = 1,
                           bool useCursor = true);
    LabelButton* AddButton(const StringKey& text, const std::string& textLocal, ButtonFlags flags, Font* font,
                           int fontSize, std::unique_ptr<Icon> icon, TouchEventDelegate signalDelegate, float anchorX,
                           KeyCode shortcutKey, int layer);
    LabelButton* AddButton(const StringKey& text, ButtonFlags flags, std::unique_ptr<Icon> icon,
                           std::unique_ptr<Icon> inlineIcon, const CircadianColor& backgroundColor,
                           TouchEventDelegate signalDelegate, float anchorX, KeyCode shortcutKey, int layer);
    LabelButton* AddButton(std::unique_ptr<Icon> primaryIcon, ButtonFlags flags, std::unique_ptr<Icon> icon,
                           TouchEventDelegate signalDelegate, float anchorX, int layer);
    ReplayButton* AddReplayButton(ButtonFlags flags, TouchEventDelegate signalDelegate, float anchorX);
    RadioButton* AddRadioButton(const StringKey& text, const CircadianColor& selectedColor, ButtonFlags flags,
                                TouchEventDelegate signalDelegate, float anchorX = 0.0f,
                                KeyCode shortcutKey = KeyCode::None);
    IconButton* AddIconButton(std::unique_ptr<Icon> icon, TouchEventDelegate signalDelegate, float touchThreshold,
                              KeyCode shortcutKey = KeyCode::None);
    TickButton* AddTickButton(float size, int layer, TouchEventDelegate signalDelegate);
    CrossButton* AddCrossButton(float size, int layer, TouchEventDelegate signalDelegate);
    ScrollPanel* AddScrollPanel(Vector2 localStart, Vector2 localEnd);
    OutlineIconCheckbox* AddCheckbox(StringId labelId, CheckboxStyle style, bool initialState,
                                     std::function<void(Checkbox*)> changeDelegate, float anchorX = -1.0f,
                                     bool isEnabled = true, int layer = 1);
    IconCheckbox* AddIconCheckbox(std::unique_ptr<Icon> icon, bool initialState,
                                  std::function<void(Checkbox*)> changeDelegate, bool isEnabled = true);
    SliderCheckbox* AddSliderCheckbox(bool initialState, float width, float radius,
                                      std::function<void(Checkbox*)> changeDelegate, bool isEnabled = true);
    Select* AddSelect(StringId labelId, std::function<void(Select*)> changeDelegate, bool canLoop = false,
                      bool isEnabled = true, int layer = 1, float width = 200.0f, bool useDots = false);
    PlatformConnectionWidget* AddPlatformConnectionWidget(const StringKey& labelId, PlatformConnectionStyle style);
    // A dashed rule across the panel, `overflow` past both edges; it takes no height itself.
    FGeoSprite* AddLine(float overflow, float topMargin, float bottomMargin);
    // A countdown ring of `radius` at `position`, in the body only (it takes no room in the layout).
    TimerSprite* AddTimer(Vector2 position, float radius);
    void AddElement(Element& element, Vector2 position);
    void RemoveElement(Element& element);

    // Carousel cards, with the panel's theme and context, added to the body unplaced (the caller places them).
    ProfileButton* AddProfileButton(std::shared_ptr<AaProfileData> aaProfile, TouchEventDelegate signalDelegate);
    CreateProfileButton* AddCreateProfileButton(TouchEventDelegate signalDelegate);
    // The card of a built-in or user-made city (with its alternate city as second face) is the front end's: it
    // installs the maker (CityButtonMaker). Without one the panel adds nothing and gives null.
    CityScreenButton* AddCityButton(const CityDefinition& city, TouchEventDelegate signalDelegate);
    using CityButtonMaker =
        std::function<std::unique_ptr<CityScreenButton>(const Theme*, const CityDefinition&, ButtonContext*)>;
    // Gives back the maker it replaced, so that the installer can put it back.
    static CityButtonMaker InstallCityButtonMaker(CityButtonMaker maker);
    static bool HasCityButtonMaker();
    // The card of a saved game (the resume carousel's), through the maker the front end installs as above.
    CityScreenButton* AddResumeGameButton(const GameArchive& gameArchive, TouchEventDelegate signalDelegate);
    using ResumeGameButtonMaker =
        std::function<std::unique_ptr<CityScreenButton>(const Theme*, const GameArchive&, ButtonContext*)>;
    static ResumeGameButtonMaker InstallResumeGameButtonMaker(ResumeGameButtonMaker maker);

    Label* AddCreditTitle(StringId title);
    Label* AddCreditSection(const LocalizedString& sectionTitle);
    Label* AddSingleCredit(const LocalizedString& name);
    std::vector<Label*> AddDoubleCredit(const LocalizedString& name);
    std::vector<Label*> AddDoubleCredit(const LocalizedString& name, const LocalizedString& secondary);
    void AddCreditBreak() { cursor += 75.0f; }

    // Anchors the block, once: (0.5, 0.5) centres it on the panel's origin, (0, 0) puts the origin at its top-left
    // corner; anchorY is measured from the top.
    void Build(float anchorX, float anchorY);

    // ---- Afterwards ----
    void Reset(bool tween);
    void CancelButtonTouches();
    virtual void HandleThemeChanged(const Theme* newTheme);
    // Its buttons stop taking touches (an owned context releases them).
    virtual void Release();
    // Back to building, empty.
    void Clear();
    void CreateButtonContext();

    const std::vector<Element*>& Elements() const { return elements; }
    const std::vector<Label*>& Labels() const { return labels; }

    // The button's font, text colour and colour from its flags.
    static Font* GetButtonFont(ButtonFlags flags);
    static const CircadianColor& GetButtonTextColor(ButtonFlags flags);
    static CircadianColor GetButtonColor(const Theme* theme, ButtonFlags flags);

private:
    void HandleUpdate();
    void EnsureContext();
    void AssertBuilding(const char* what) const;
    // The top margin rule, and the gap rule's first half.
    void ApplyTopMargin(float value);
    void AddButtonCore(LabelButton& button, TouchEventDelegate signalDelegate, bool useCursor);
    // A label the panel owns and themes; justified texts wrap at the panel's width.
    template <typename Text>
    Label* MakeLabel(const Text& text, Font* font, const CircadianColor& color, TextJustification justify, int layer) {
        const float breakWidth = justify == TextJustification::DontBreak ? -1.0f : dimensions.width;
        Label* label = Own(std::make_unique<Label>(theme, text, font, color, justify, breakWidth, detailPartitionId,
                                                   layer, transformElementsLocally ? &body : nullptr));
        labels.push_back(label);
        return label;
    }
    // A checkbox without a label of its own, right of the panel's left edge.
    // Adds an adder's card to the body and elements and connects its release.
    template <typename T> T* AddCard(std::unique_ptr<T> card, TouchEventDelegate signalDelegate) {
        T* raw = Own(std::move(card));
        if (signalDelegate) {
            raw->SignalRelease.Connect(std::move(signalDelegate));
        }
        body.AddChild(raw);
        elements.push_back(raw);
        return raw;
    }
    // The road of the adders whose card the front end makes: none without a maker, else the card `make` gives.
    using CardMaking = std::function<std::unique_ptr<CityScreenButton>(ButtonContext*)>;
    CityScreenButton* AddMadeCard(bool hasMaker, const char* kind, const CardMaking& make,
                                  TouchEventDelegate signalDelegate);
    void PlaceCheckbox(Checkbox& box, bool isEnabled, std::function<void(Checkbox*)> changeDelegate);
    float PrimaryIconSize(ButtonFlags flags) const;
    template <typename T> T* Own(std::unique_ptr<T> node) {
        T* raw = node.get();
        owned.push_back(std::move(node));
        return raw;
    }

    int geoPartitionId;
    int detailPartitionId;
    Rect dimensions;
    bool isWidthMaxElementWidth;
    FContainer body;
    const Theme* theme;
    ButtonContext* buttonContext = nullptr; // owned when ownsButtonContext (then in ownedContext)
    std::unique_ptr<ButtonContext> ownedContext;
    ButtonContext* sharedContext;
    bool ownsButtonContext;
    std::vector<Element*> elements;
    std::vector<Label*> labels;
    bool isBuilding = true;
    float cursor = 0.0f;
    float margin = 0.0f;
    float rowHeight = -1.0f;
    bool isLocked = false;
    bool isUpdating = true;
    bool transformElementsLocally = false;
    std::vector<std::unique_ptr<FNode>> owned; // what the adders made, in the order made
};
