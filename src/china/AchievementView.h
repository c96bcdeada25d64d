#pragma once
// The edition's achievement panel as its screens draw it: the overview (`AchievementView`: a grid of one icon per
// edition achievement, the completed/total line and the share-of-players line), its icons (`V_AchIcon`), the
// detail panel (`V_InfoPanel`) and its five mode selectors (`V_MiniAch`). These objects hold what is shown
// (texts, colours, which parts show, the message behind each icon); the achievement screens
// (china/AchievementScreens.h) lay them out on the menu city and draw them. Closing a panel makes it transparent
// and not interactive. The controller fills them, the screens show and hide them. Main thread only.

#include "china/AchievementModel.h"
#include "engine/Color.h"
#include "engine/Vector2.h"
#include "ui/EditionCanvas.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class AchievementDefinition;

// The colours of the panel (RGB on 0 to 255, alpha as given).
namespace AchievementColors {
inline constexpr Color32 Classic{224, 198, 98, 255};
inline constexpr Color32 Zen{108, 180, 202, 255};
inline constexpr Color32 Extreme{218, 93, 106, 255};
inline constexpr Color32 Sandbox{108, 180, 97, 255};
inline constexpr Color32 AllModes{176, 96, 60, 255};
inline constexpr Color32 SelectorAtRest{168, 158, 150, 255};
inline constexpr Color32 UnlitPicture{255, 255, 255, 100};
inline constexpr Color32 UnlitLabel{166, 166, 166, 100};
inline constexpr Color32 UnlitMark{0, 0, 0, 100};
inline constexpr Color32 LitPicture{255, 255, 255, 255};
inline constexpr Color32 LitLabel{0, 0, 0, 255};
inline constexpr Color32 LineReached{0, 0, 0, 255};
inline constexpr Color32 LineOpen{90, 90, 90, 100};
inline constexpr Color32 PanelUnlockCount{224, 198, 98, 0};
inline constexpr Color32 PanelOther{255, 255, 255, 0};
// The mark and selector colour of a mode; FAQ (and anything else) is all modes.
Color32 OfMode(GameMode mode);
} // namespace AchievementColors

// A sprite atlas as the panel asks it: the names of its sprites.
struct AchievementAtlas {
    std::string name;
    std::set<std::string> sprites;
    bool Has(const std::string& sprite) const { return sprites.count(sprite) != 0; }
};

class V_InfoPanel;

// One mode selector of the detail panel.
class V_MiniAch {
public:
    explicit V_MiniAch(GameMode selectorMode) : mode(selectorMode) {}

    GameMode Mode() const { return mode; }
    // The pointer click: every selector back to rest, this one grows to 1.2 over 0.2 s, then the bound handler.
    void OnPointerClick();
    void OnPointerDown() {}
    void OnPointerUp() {}

    // Advances the growth tween (seconds).
    void Update(float deltaTime);

    std::function<void()> OnThisSelector;
    float scale = 1.0f;
    Color32 color = AchievementColors::SelectorAtRest;
    bool shown = true;

private:
    friend class V_InfoPanel;
    void Rest();
    GameMode mode;
    float tweenFrom = 1.0f;
    float tweenTime = -1.0f; // seconds into the growth; below 0 while none runs
};

// One icon of the grid.
class V_AchIcon {
public:
    // The picture suffix, analytics key and value of each per-mode handler, by slot.
    struct ModeHandler {
        int slot;
        GameMode mode;
        const char* pictureSuffix;
        const char* analyticsKey;
        const char* analyticsValue;
    };
    static const std::array<ModeHandler, 5> Handlers; // classic, zen, extreme, sandbox, all

    V_AchIcon() = default;

    void InitAchIcon(const std::string& id);
    void UpdateNewUnlockIcon(bool shown) { badgeShown = shown; }
    void UpdateAchIcon(GameMode mode);
    void UpdateAchIcon();
    // The per-mode handlers (table above).
    void classic() { RunHandler(Handlers[0]); }
    void zen() { RunHandler(Handlers[1]); }
    void extreme() { RunHandler(Handlers[2]); }
    void sandbox() { RunHandler(Handlers[3]); }
    void all() { RunHandler(Handlers[4]); }
    void OnPointerClick();

    const std::string& Id() const { return achId; }

    std::string achId;
    std::string achImage; // the picture's sprite
    Color32 achImageColor = AchievementColors::UnlitPicture;
    Color32 achImageTextColor = AchievementColors::UnlitLabel;
    // classic, zen, extreme, sandbox, all
    std::array<Color32, 5> markColors{AchievementColors::UnlitMark, AchievementColors::UnlitMark,
                                      AchievementColors::UnlitMark, AchievementColors::UnlitMark,
                                      AchievementColors::UnlitMark};
    bool marksShown = true;
    bool badgeShown = false;
    std::function<void(const AchieveInfoPanelMessage&)> OnIconPressed;
    AchieveInfoPanelMessage msg;

private:
    void RunHandler(const ModeHandler& handler);
};

class AchievementView {
public:
    static constexpr const char* altasPath = "K4XImages/";
    static constexpr const char* FallbackSprite = "规划师";

    static AchievementView& Instance();
    // Drops the view, its icons and atlases (the application's end, tests).
    static void ResetInstance();

    // How an atlas is read: its sprite names, none when the resource is missing. By default the atlas's element
    // table among the resources; tests put their own in place (empty: the default again).
    using AtlasLoader = std::function<std::optional<AchievementAtlas>(const std::string& path)>;
    static AtlasLoader InstallAtlasLoader(AtlasLoader loader);

    void InitView();
    void CreateAchIconObject();
    void UpdateViewByMode(const std::string& id, GameMode mode);
    void UpdateViewByMsg(const std::string& id);
    void UpdateViewByPassMsg(const std::string& id, const AchieveInfoPanelMessage& message);
    void UpdateViewOnlyIcon(const std::string& id, bool shown);
    void UpdateSurpass(const std::string& figure);
    void SurpassByWebLockState(bool shown) { surpassShown = shown; }
    void OpenPanel() { cg.Show(); }
    void ClosePanel() { cg.Hide(); }
    bool IsOpen() const { return cg.IsShown(); }

    // The sprite the panel shows for `name`: the info atlas's, else the icon atlas's, else the fallback.
    std::string LoadSprite(const std::string& name) const;
    const AchievementAtlas& IconAltas() const { return iconAltas; }
    const AchievementAtlas& InfoAltas() const { return infoAltas; }

    // The icons in grid order.
    const std::vector<std::unique_ptr<V_AchIcon>>& Icons() const { return icons; }
    V_AchIcon* FindIcon(const std::string& id) const;
    bool IsBuilt() const { return built; }

    std::string surpassText;
    bool surpassShown = false;
    std::string achievementGetText;
    CanvasGroup cg;

private:
    AchievementView() = default;
    AchievementAtlas iconAltas;
    AchievementAtlas infoAltas;
    std::vector<std::unique_ptr<V_AchIcon>> icons;
    std::map<std::string, V_AchIcon*> AchScriptDic;
    bool built = false;
};

class V_InfoPanel {
public:
    static V_InfoPanel& Instance();
    static void ResetInstance();

    // The panel shown: selectors at rest, classic selected and grown to 1.2.
    void OnEnable();
    void LoadMessageFromModel(const AchieveInfoPanelMessage& message);
    // Switches the menu to the detail screen, shows the message and its picture.
    void OpenPanel(const AchieveInfoPanelMessage& message);
    void OpenPanel() { cg.Show(); }
    void ClosePanel() { cg.Hide(); }
    bool IsOpen() const { return cg.IsShown(); }
    void Update(float deltaTime);

    // classic, extreme, zen, sandbox, all
    std::array<V_MiniAch*, 5> selectorList{};
    V_MiniAch classicModeSelector{GameMode::CLASSIC};
    V_MiniAch extremeModeSelector{GameMode::EXTREME};
    V_MiniAch zenModeSelector{GameMode::ZEN};
    V_MiniAch sandboxModeSelector{GameMode::SANDBOX};
    V_MiniAch allModeSelector{GameMode::FAQ};
    V_MiniAch* SelectorOf(GameMode mode);

    AchieveInfoPanelMessage message;
    std::string insideIconImage;
    Color32 panelColor = AchievementColors::PanelOther;
    float rightLayoutTop = 0.0f;
    float rightLayoutSpacing = 20.0f;
    bool singleLineShown = true;
    bool blockShown = false;
    std::array<bool, 4> blockLineShown{true, true, true, true};
    std::array<Color32, 4> blockLineColor{AchievementColors::LineOpen, AchievementColors::LineOpen,
                                          AchievementColors::LineOpen, AchievementColors::LineOpen};
    CanvasGroup cg;
    // Asks the menu for the detail screen; installed by the overview screen.
    std::function<void()> moveToInfoPanel;

private:
    V_InfoPanel();
};
