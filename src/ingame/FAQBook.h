#pragma once
// The help's eight pages: each a text panel (a title and two paragraphs) and a little script that plays on the
// help city while the page is open: an entry action, a list of actions repeated in a loop with pauses between
// them, and an optional action when the page is left. The scripts drive the help game through the example
// system and point with the arrow. The pauses count only while no gesture runs and the player is not drawing a
// line of their own. The help panel creates the book and updates it once a frame; the book follows the locale
// database's changes of language itself. Main thread only.

#include "engine/Vector2.h"
#include "text/ILocalized.h"

#include <functional>
#include <memory>
#include <vector>

class AnchoredArrow;
class ExampleSystem;
class Game;
class Station;
class Theme;
class TimeInterval;
class Panel;

class FAQBook : public ILocalized {
public:
    static constexpr float PANEL_WIDTH = 430.0f;
    static constexpr int TotalPageCount = 8;
    static constexpr float ArrowFadeDuration = 0.45f; // seconds

    struct PageAction {
        std::function<void()> action;
        float delay = 0.0f; // seconds after the action before the next repeated one
    };

    struct Page {
        std::unique_ptr<Panel> informationPanel;
        PageAction prerequisitePageAction;
        std::vector<PageAction> repeatPageActions;
        std::function<void()> postAction;

        bool HasRepeatedActions() const { return !repeatPageActions.empty(); }
        int Count() const { return static_cast<int>(repeatPageActions.size()); }
        void InvokePostAction() const {
            if (postAction) {
                postAction();
            }
        }
    };

    // `game` is the help game (mode FAQ) and outlives the book; `theme` may be null.
    FAQBook(Game& game, const Theme* theme);
    ~FAQBook() override;
    FAQBook(const FAQBook&) = delete;
    FAQBook& operator=(const FAQBook&) = delete;

    void Update(const TimeInterval& time);
    void SetPagePanel(int index);
    Panel* NextPage();
    Panel* PreviousPage();
    Panel* GetPanel(int index) const;
    Panel* CurrentPagePanel() const { return currentPagePanel; }
    int CurrentPageIndex() const { return currentPageIndex; }

    // Clears the help city of lines and overcrowding.
    void ResetFAQ();
    void HandleThemeChanged(const Theme* theme);
    void HandleTransitionOut();
    // Builds every page again with the current locale's texts; the panel shown stays until the next selection.
    void HandleLocaleChanged(const Locale& newLocale) override;

    void RemoveExamplerLines();
    void MothballExamplerLines();
    void RemoveAllPeeps();

    ExampleSystem& Exampler() { return *exampler; }
    AnchoredArrow* Arrow() const { return arrow.get(); }
    Game& GetGame() { return game; }
    // Seconds before the next repeated action, and its index.
    float CurrentPageTimer() const { return currentPageTimer; }
    int CurrentPageActionIndex() const { return currentPageActionIndex; }
    bool HasNextAction() const { return hasNextAction; }

    // The two-point path of a link bent above its start: (end.x, start.y - 50), (end.x, start.y).
    static std::vector<Vector2> BendPathForStations(Vector2 start, Vector2 end);
    // The nine points of page three's curve from `start` to `end`.
    static std::vector<Vector2> CurvedPath(Vector2 start, Vector2 end);

private:
    void BuildPages();
    // The pages' example actions: the passenger and its arrow, the line gestures, the overcrowding station.
    void BuildIntroPage();
    void BuildLinePages();
    void BuildOvercrowdingPage();
    std::unique_ptr<Panel> BuildPanel(int index) const;
    Station& StationAt(int slot) const;
    Vector2 CityToScreen(Vector2 cityPoint) const;

    Game& game;
    const Theme* theme;
    std::unique_ptr<ExampleSystem> exampler;
    std::unique_ptr<AnchoredArrow> arrow;
    std::vector<std::unique_ptr<AnchoredArrow>> oldArrows; // replaced by a locale change; kept until the book goes
    std::vector<std::unique_ptr<Panel>> retiredPanels;     // the page on show at a locale change
    std::vector<Page> infoPages;
    int currentPageIndex = 0;
    Panel* currentPagePanel = nullptr;
    bool hasNextAction = false;
    PageAction nextAction;
    float currentPageTimer = 0.0f;
    int currentPageActionIndex = 0;
};
