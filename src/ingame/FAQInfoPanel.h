#pragma once
// The help panel that both help screens show: the text of the current help page beside the live help city on
// which the page's examples play, eight page buttons and two arrows below the text, and a sideways swipe from
// page to page over the text.
//
// The help city and its game (mode FAQ on the built-in city "faq") are made once, by the first panel, and shared
// by every later one for the rest of the run; only one panel shows the city at a time (ShowCity hands it to this
// panel's layer). The application lets them go with ReleaseHelpGame once no panel is left.
//
// Touches reach the help city through a stand-in target of the touch manager that turns screen points into the
// coordinates of the layer the help city hangs in, since that layer moves with the camera of the city it stands
// on (the menu city, or the game's city) while the help game's own view only knows its place inside it.
//
// Swipe states: at rest (buttons enabled), dragging (buttons disabled, the neighbouring page following), docked
// (the neighbouring page selected, waiting for the scroll to end), settled. Main thread only.

#include "engine/Vector2.h"
#include "math/CardinalDirection.h"
#include "ui/Panel.h"

#include <array>
#include <memory>
#include <vector>

class ButtonContext;
class City;
class FAQBook;
class FAQSelectButton;
class Game;
class GameLayer;
class IconButton;
class ScrollPanel;
class TimeInterval;

class FAQInfoPanel : public Panel {
public:
    enum class BooleanDirection : int { LEFT = 0, RIGHT = 1 };

    static constexpr float INFO_PANEL_WIDTH = 150.0f;
    static constexpr float ArrowTouchTolerance = 29.0f;
    static constexpr Vector2 InfoPanelButtonsOrigin{0.0f, -232.0f};
    static constexpr float InfoPanelButtonSize = 21.6f;
    static constexpr float InfoPanelButtonSpacing = 22.0f;
    static constexpr float InfoPanelArrowSize = 54.0f;
    static constexpr float InfoPanelArrowSpacing = 64.0f;
    static constexpr float squareCityAdjustment = -20.0f; // help city x offset on a 4:3 screen
    static constexpr float wideCityAdjustment = 0.0f;     // on a 16:9 screen
    static constexpr float cityYadjustment = -18.0f;
    static constexpr float SwipeDistance = 430.0f; // the page's width: the swipe's reach either way
    static constexpr const char* HelpCityId = "faq";

    // `layer` (the screen's) outlives the panel; `position` is where the help city stands in the layer.
    FAQInfoPanel(const Theme* theme, GameLayer& layer, Vector2 position);
    ~FAQInfoPanel() override;

    // ---- The shared help game ----
    // Makes the help city and game when they do not exist yet; false (logged) when the city "faq" cannot be had.
    static bool EnsureHelpGame();
    static Game* HelpGame();
    static City* HelpCity();
    // The zoom a camera flying to a help screen ends at: the help city's start zoom (1 without the city).
    static float HelpCityStartZoom();
    // Lets the help game and city go; refused (logged) while a help panel is alive.
    static void ReleaseHelpGame();
    static int LivePanelCount();

    // Where a help screen puts the panel in its frame, and where the help city stands for this panel.
    static Vector2 INFO_PANEL_POSITION();
    Vector2 AdjustedCityPosition() const;

    void Update(const TimeInterval& time);
    void SelectPage(int index, bool setupPanels);
    void ResetFAQ();
    void HandleThemeChanged(const Theme* newTheme) override;
    void HandleTransitionOut();
    // Laid out again for the screen it now stands on: its place and the area its swipes are taken in.
    void HandleScreenResized();
    // Puts the help city into this panel's layer (it may have been shown by another panel since).
    void ShowCity();
    void Release() override;

    bool ButtonsEnabled() const { return buttonsEnabled; }
    void SetButtonsEnabled(bool value);

    // Touches go to the help city (and no longer to `otherGame`, when given) or back.
    static void SetFAQCityTouchEnabled(bool enabled, Game* otherGame);
    static bool IsFAQCityTouchEnabled();

    // ---- Handlers ----
    void OnNextPage(UI::Button* button);
    void OnPreviousPage(UI::Button* button);
    void OnSelectPage(UI::Button* button, const FTouch* touch);
    void UpdatePosition(Vector2 position, float percentage, bool overThreshold);
    void OnDock(int snapPoint);
    void OnScrollEnd(bool organic);

    // ---- Inspection ----
    FAQBook& Book() const { return *book; }
    ScrollPanel& Scroll() const { return *scrollPanel; }
    FAQSelectButton& SelectButton(int index) const { return *selectButtons.at(static_cast<std::size_t>(index)); }
    IconButton& LeftButton() const { return *leftButton; }
    IconButton& RightButton() const { return *rightButton; }
    Panel* CurrentPagePanel() const { return currentPagePanel; }
    Panel* FollowingPagePanel() const { return followingPagePanel; }
    bool HasDocked() const { return hasDocked; }
    BooleanDirection PreviousDragDirection() const { return previousDragDirection; }
    GameLayer& Layer() const { return layer; }

private:
    // The swipe area, in screen points, under the panel's place.
    void PlaceSwipeArea();
    void SetupPanel();
    void ConstructButtons();
    void AddFAQCheckbox(int index, Vector2 position);
    std::unique_ptr<IconButton> MakeArrow(CardinalDirection direction, Vector2 position);

    GameLayer& layer;
    Vector2 cityPosition;
    std::unique_ptr<ButtonContext> arrowButtonContext;
    std::unique_ptr<ButtonContext> radioButtonContext;
    std::unique_ptr<FAQBook> book;
    std::vector<std::unique_ptr<FAQSelectButton>> selectButtons;
    std::unique_ptr<IconButton> leftButton;
    std::unique_ptr<IconButton> rightButton;
    ScrollPanel* scrollPanel = nullptr; // the panel's own
    Panel* currentPagePanel = nullptr;  // the book's
    Panel* followingPagePanel = nullptr;
    BooleanDirection previousDragDirection = BooleanDirection::LEFT;
    bool hasDocked = false;
    bool buttonsEnabled = true;
    bool released = false;
};
