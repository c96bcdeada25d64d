/*
 * Runs one help game behind a page viewer: file-level state in World() holds the game, its touch
 * target and a count of living panels, and each panel borrows them while it owns its buttons and
 * its book of pages. Buttons and arrow keys go through SelectPage, which turns the book and then
 * swaps the text panel at once. A swipe takes a longer path: UpdatePosition drags two text panels,
 * OnDock turns the book, and OnScrollEnd swaps the panels when the motion stops. Update drives the
 * game, the scroll and the book once a frame. ReleaseHelpGame works only after the last panel is
 * destroyed.
 */
#include "ingame/FAQInfoPanel.h"

#include "base/BuildFlags.h"
#include "base/Debug.h"
#include "cityview/CityLayer.h"
#include "content/CityDatabase.h"
#include "content/CityDefinition.h"
#include "content/UIConstants.h"
#include "framework/Corvane.h"
#include "framework/FTouchManager.h"
#include "ingame/FAQBook.h"
#include "ingame/FAQSelectButton.h"
#include "ingame/InGameLayout.h"
#include "music/AudioSystem.h"
#include "music/UIEventType.h"
#include "simulation/City.h"
#include "simulation/CityView.h"
#include "simulation/Game.h"
#include "simulation/IGameHud.h"
#include "simulation/Station.h"
#include "simulation/common/TimeInterval.h"
#include "simulation/common/TimeScale.h"
#include "ui/ButtonContext.h"
#include "ui/Icon.h"
#include "ui/IconButton.h"
#include "ui/ScrollPanel.h"

#include <algorithm>
#include <cmath>

namespace {

// The touch manager's target for the help city: the help game's own handlers, with every point turned from the
// screen into the coordinates of the container the help city's layer hangs in (its view's "screen").
class HelpCityTouches : public FSmartTouchableInterface, public FMultiTouchableInterface {
public:
    explicit HelpCityTouches(Game& helpGame) : game(helpGame) {}

    int touchPriority() const override { return game.touchPriority(); }
    bool HandleSmartTouchBegan(int index, const FTouch& touch) override {
        return game.HandleSmartTouchBegan(index, Convert(touch));
    }
    void HandleSmartTouchMoved(int index, const FTouch& touch) override {
        game.HandleSmartTouchMoved(index, Convert(touch));
    }
    void HandleSmartTouchEnded(int index, const FTouch& touch) override {
        game.HandleSmartTouchEnded(index, Convert(touch));
    }
    void HandleSmartTouchCanceled(int index, const FTouch& touch) override {
        game.HandleSmartTouchCanceled(index, Convert(touch));
    }
    void HandleMultiTouch(const std::vector<FTouch>& touches) override {
        converted.clear();
        for (const FTouch& touch : touches) {
            converted.push_back(Convert(touch));
        }
        game.HandleMultiTouch(converted);
    }

private:
    // Fields other than position and deltaPosition are copied unchanged. While the help city's
    // layer has no container there is no space to convert into, so the touch passes through as it
    // came.
    FTouch Convert(const FTouch& touch) const {
        FTouch out = touch;
        FContainer* parent = game.GetCity().GetCityLayer().container();
        if (parent != nullptr) {
            out.position = parent->GlobalToLocal(touch.position);
            // The delta is the difference of two converted points, because a conversion of the
            // delta alone would also apply the container's offset. Say the container sits at 100
            // with scale 2: a touch at 300 that moved by 20 gives 100 - 90 = 10, while converting
            // 20 directly would give -40.
            out.deltaPosition = out.position - parent->GlobalToLocal(touch.position - touch.deltaPosition);
        }
        return out;
    }

    // A plain reference, so this target must go before the game does; ReleaseHelpGame and the
    // member order of HelpWorld both see to that.
    Game& game;
    std::vector<FTouch> converted; // reused every frame
};

// Members are destroyed in reverse order: the touch target before the game it refers to, and the
// game before the definition its city was built from. Keep the order when adding fields.
struct HelpWorld {
    std::unique_ptr<CityDefinition> ownDefinition; // only when the city database has no "faq"
    std::unique_ptr<Game> game;
    std::unique_ptr<HelpCityTouches> touches;
    // The last state asked for through SetFAQCityTouchEnabled, kept to tell a change from a
    // repeated call.
    bool touchEnabled = false;
    // Raised first in the panel's constructor and lowered last in its destructor; above zero it
    // blocks ReleaseHelpGame.
    int livePanels = 0;
};

HelpWorld& World() {
    static HelpWorld world;
    return world;
}

// 0 on a 4:3 screen, 1 on a 16:9 one (clamped).
float WideScreenFactor() {
    const Vector2 half = InGameLayout::HalfScreen();
    if (half.y <= 0.0f) {
        return 0.0f;
    }
    const float ratio = half.x / half.y;
    // A 3:2 screen has a ratio of 1.5, which gives (1.5 - 1.333) / 0.444 = 0.375. Narrower than
    // 4:3 stays at 0 and wider than 16:9 stays at 1, so the layout values blended with this factor
    // never leave their two end points.
    return std::clamp((ratio - 4.0f / 3.0f) / (16.0f / 9.0f - 4.0f / 3.0f), 0.0f, 1.0f);
}

float Lerp(float a, float b, float t) {
    return a + (b - a) * t;
}

void RegisterTouches(bool enabled) {
    HelpWorld& world = World();
    FTouchManager* manager = Corvane::touchManager;
    if (!world.touches || manager == nullptr) {
        return;
    }
    if (enabled) {
        manager->AddSmartTouchTarget(world.touches.get());
        if (BuildFlags::IsTouch) {
            manager->AddMultiTouchTarget(world.touches.get());
        }
    } else {
        manager->RemoveSmartTouchTarget(world.touches.get());
        manager->RemoveMultiTouchTarget(world.touches.get());
    }
}

} // namespace

// ---- The shared help game ----

bool FAQInfoPanel::EnsureHelpGame() {
    // Safe to call repeatedly: an existing game is returned to at once, and after a failure no
    // game is stored, so the next call tries again.
    HelpWorld& world = World();
    if (world.game) {
        return true;
    }
    const CityDefinition* definition = CityDatabase::Instance().Item(HelpCityId);
    if (definition == nullptr) {
        if (!world.ownDefinition) {
            world.ownDefinition = CityDefinition::Load(HelpCityId, false);
        }
        definition = world.ownDefinition.get();
    }
    if (definition == nullptr) {
        Veldra::Debug::LogWarning("FAQInfoPanel: No help city \"{0}\".", HelpCityId);
        return false;
    }
    auto city = std::make_unique<City>(*definition, nullptr, 0, false);
    world.game = std::make_unique<Game>(GameMode::FAQ, std::move(city), nullptr, false, AudioSystem::Active());
    if (IGameHud* hud = world.game->Hud()) {
        hud->SetIsLocked(true);
    }
    // The target is made with the game but not registered here; touches reach it only after
    // SetFAQCityTouchEnabled(true).
    world.touches = std::make_unique<HelpCityTouches>(*world.game);
    return true;
}

Game* FAQInfoPanel::HelpGame() {
    return World().game.get();
}

City* FAQInfoPanel::HelpCity() {
    Game* game = HelpGame();
    return game ? &game->GetCity() : nullptr;
}

// Does not create the help game. Before the first panel exists the answer comes from the city
// database, so a camera can be aimed early.
float FAQInfoPanel::HelpCityStartZoom() {
    if (const City* city = HelpCity()) {
        return city->Definition().StartZoom();
    }
    if (const CityDefinition* definition = CityDatabase::Instance().Item(HelpCityId)) {
        return definition->StartZoom();
    }
    return 1.0f;
}

void FAQInfoPanel::ReleaseHelpGame() {
    HelpWorld& world = World();
    if (world.livePanels > 0) {
        Veldra::Debug::LogWarning("FAQInfoPanel: The help game stays while {0} help panels use it.", world.livePanels);
        return;
    }
    // Unregistering must come before the reset below, since RegisterTouches needs the target
    // object and the touch manager would otherwise keep a dangling pointer to it.
    if (world.touchEnabled) {
        RegisterTouches(false);
        world.touchEnabled = false;
    }
    world.touches.reset();
    if (world.game) {
        // The city's layer is taken out of its container while the city still exists; the game is
        // released and destroyed after that, and the fallback definition goes last.
        world.game->GetCity().GetCityLayer().SetContainer(nullptr);
        world.game->Release();
        world.game.reset();
    }
    world.ownDefinition.reset();
}

int FAQInfoPanel::LivePanelCount() {
    return World().livePanels;
}

void FAQInfoPanel::SetFAQCityTouchEnabled(bool enabled, Game* otherGame) {
    HelpWorld& world = World();
    // Only a change reaches the touch manager, so a repeated call does not register the same
    // target twice.
    if (enabled != world.touchEnabled) {
        RegisterTouches(enabled);
        world.touchEnabled = enabled;
    }
    // Applied on each call, even when the help city's state did not change, so a caller can still
    // switch its own game on or off as a touch target.
    if (otherGame != nullptr) {
        otherGame->SetIsTouchTarget(!enabled);
    }
}

bool FAQInfoPanel::IsFAQCityTouchEnabled() {
    return World().touchEnabled;
}

Vector2 FAQInfoPanel::INFO_PANEL_POSITION() {
    // The x is a share of half the screen width, from -0.4 at 4:3 to -0.6 at 16:9. At 3:2 it is
    // -0.475, so a half width of 600 puts the panel at x = -285.
    return Vector2(Lerp(-0.4f, -0.6f, WideScreenFactor()) * InGameLayout::HalfScreen().x, 0.0f);
}

void FAQInfoPanel::PlaceSwipeArea() {
    // Touches arrive in screen points; the frame's units are the application's aspect scale apart from them.
    const float s = InGameLayout::AspectScale();
    // The area is centred on the panel's x and reaches 215 to each side. Its y edge is -232 + 27 =
    // -205, the upper edge of the arrows, which keeps swipes apart from the button row.
    const Vector2 corner(INFO_PANEL_POSITION().x - SwipeDistance / 2.0f,
                         InfoPanelButtonsOrigin.y + InfoPanelArrowSize / 2.0f);
    scrollPanel->SetTouchableArea(Rect(corner.x * s, corner.y * s, SwipeDistance * s, 300.0f * s));
}

void FAQInfoPanel::HandleScreenResized() {
    SetPosition(INFO_PANEL_POSITION());
    PlaceSwipeArea();
}

Vector2 FAQInfoPanel::AdjustedCityPosition() const {
    // At 3:2 the x offset is -20 + 20 * 0.375 = -12.5, so a city placed at (100, 50) is shown at
    // (87.5, 32).
    return Vector2(cityPosition.x + Lerp(squareCityAdjustment, wideCityAdjustment, WideScreenFactor()),
                   cityPosition.y + cityYadjustment);
}

// ---- The panel ----

FAQInfoPanel::FAQInfoPanel(const Theme* panelTheme, GameLayer& gameLayer, Vector2 position)
    : Panel(panelTheme, INFO_PANEL_WIDTH, false, nullptr), layer(gameLayer), cityPosition(position) {
    ++World().livePanels;
    // The contexts come before the buttons, which are handed raw pointers to them, and they are
    // declared before the buttons so that they are also destroyed later.
    arrowButtonContext = std::make_unique<ButtonContext>();
    radioButtonContext = std::make_unique<ButtonContext>();
    // Without a help city the panel is still built, with its buttons and scroll area but no book;
    // this is why the methods below test `book` before using it. The book has to exist before
    // ConstructButtons, which already selects page 0.
    if (EnsureHelpGame()) {
        ShowCity();
        book = std::make_unique<FAQBook>(*HelpGame(), panelTheme);
    }
    ConstructButtons();
    HandleThemeChanged(panelTheme);

    scrollPanel = AddScrollPanel(Vector2(-SwipeDistance, 0.0f), Vector2(SwipeDistance, 0.0f));
    scrollPanel->SetTouchCoordinates(Vector2(-SwipeDistance, 0.0f), Vector2(SwipeDistance, 0.0f));
    PlaceSwipeArea();
    // OnDock receives the index into this list: 0 is the previous page, 1 the centre, 2 the next
    // page.
    scrollPanel->SetSnapPoints({-SwipeDistance, 0.0f, SwipeDistance});
    scrollPanel->SignalDocking.Connect([this](int snapPoint) { OnDock(snapPoint); });
    scrollPanel->SignalScrollEnd.Connect([this](bool organic) { OnScrollEnd(organic); });
    scrollPanel->SignalPosition.Connect(
        [this](Vector2 at, float percentage, bool over) { UpdatePosition(at, percentage, over); });
    Build(0.0f, 0.0f);

    SelectPage(0, true);
    // The centre, without a signal (a position signal would start a swipe).
    scrollPanel->SetLocalPosition(Vector2(0.0f, 0.0f));
}

FAQInfoPanel::~FAQInfoPanel() {
    Release();
    // The page panels belong to the book, so they leave this panel's container before the book
    // destroys them. The buttons below are likewise removed as elements before they are freed.
    if (currentPagePanel != nullptr) {
        currentPagePanel->RemoveFromContainer();
    }
    if (followingPagePanel != nullptr) {
        followingPagePanel->RemoveFromContainer();
    }
    book.reset();
    for (auto& button : selectButtons) {
        RemoveElement(*button);
    }
    RemoveElement(*leftButton);
    RemoveElement(*rightButton);
    selectButtons.clear();
    leftButton.reset();
    rightButton.reset();
    // Another panel may have taken the help city since; its layer is detached only if it still
    // hangs in this panel's layer.
    if (City* city = HelpCity(); city != nullptr && city->GetCityLayer().container() == &layer) {
        city->GetCityLayer().SetContainer(nullptr);
    }
    --World().livePanels;
}

// Runs once, guarded by the flag, because the destructor calls it again after an owner may already
// have done so.
void FAQInfoPanel::Release() {
    if (released) {
        return;
    }
    released = true;
    Panel::Release();
    arrowButtonContext->Release();
    radioButtonContext->Release();
    if (scrollPanel != nullptr) {
        scrollPanel->Release();
    }
}

void FAQInfoPanel::ShowCity() {
    City* city = HelpCity();
    if (city == nullptr) {
        return;
    }
    CityLayer& cityLayer = city->GetCityLayer();
    if (cityLayer.container() != &layer) {
        cityLayer.SetContainer(nullptr);
        cityLayer.SetContainer(&layer);
    }
    cityLayer.SetPosition(cityPosition);
}

std::unique_ptr<IconButton> FAQInfoPanel::MakeArrow(CardinalDirection direction, Vector2 position) {
    auto icon = std::make_unique<Icon>(GetTheme(), direction, UI::Constants::BLACK, InfoPanelArrowSize, 1);
    auto button = std::make_unique<IconButton>(std::move(icon), ArrowTouchTolerance, arrowButtonContext.get());
    AddElement(*button, position);
    return button;
}

void FAQInfoPanel::ConstructButtons() {
    const float step = InfoPanelButtonSize + InfoPanelButtonSpacing;
    // Eight buttons span seven steps of 43.6, or 305.2, so they run from x = -152.6 to 152.6 and
    // the arrows stand at 216.6 on either side.
    const float total = step * static_cast<float>(FAQBook::TotalPageCount - 1);
    for (int i = 0; i < FAQBook::TotalPageCount; ++i) {
        AddFAQCheckbox(i, Vector2(step * static_cast<float>(i) - total / 2.0f, InfoPanelButtonsOrigin.y));
    }
    SelectPage(0, true);
    const float arrowX = total / 2.0f + InfoPanelArrowSpacing;
    leftButton = MakeArrow(CardinalDirection::WEST, Vector2(-arrowX, InfoPanelButtonsOrigin.y));
    leftButton->SetAudioProfile(UIAudioProfile::ArrowLeft);
    leftButton->SetShortcutKey(KeyCode::LeftArrow);
    leftButton->SignalRelease.Connect([this](UI::Button* button, const FTouch*) { OnPreviousPage(button); });
    rightButton = MakeArrow(CardinalDirection::EAST, Vector2(arrowX, InfoPanelButtonsOrigin.y));
    rightButton->SetAudioProfile(UIAudioProfile::ArrowRight);
    rightButton->SetShortcutKey(KeyCode::RightArrow);
    rightButton->SetAlternateShortcutKey(KeyCode::Space);
    rightButton->SignalRelease.Connect([this](UI::Button* button, const FTouch*) { OnNextPage(button); });
}

void FAQInfoPanel::AddFAQCheckbox(int index, Vector2 position) {
    auto button =
        std::make_unique<FAQSelectButton>(index, InfoPanelButtonSize, false, radioButtonContext.get(), GetTheme());
    button->SetAudioProfile(UIAudioProfile::ArrowRight);
    button->SignalRelease.Connect([this](UI::Button* b, const FTouch* touch) { OnSelectPage(b, touch); });
    AddElement(*button, position);
    // The position in this vector must equal the page index, since SelectPage looks the button up
    // by page.
    selectButtons.push_back(std::move(button));
}

// Only the page buttons are disabled themselves. The arrows stay enabled, and their handlers check
// `buttonsEnabled` instead.
void FAQInfoPanel::SetButtonsEnabled(bool value) {
    buttonsEnabled = value;
    for (auto& button : selectButtons) {
        button->SetIsEnabled(value);
    }
}

// With `setupPanels` false the book turns but the text panels stay where they are, which OnDock
// needs while the swipe is still moving.
void FAQInfoPanel::SelectPage(int index, bool setupPanels) {
    SetButtonsEnabled(true);
    // Wraps in both directions: 8 becomes 0, and -1 becomes (-1 + 8) % 8 = 7. The added page count
    // is needed because % keeps the sign in C++.
    const int page = ((index % FAQBook::TotalPageCount) + FAQBook::TotalPageCount) % FAQBook::TotalPageCount;
    if (page < static_cast<int>(selectButtons.size())) {
        selectButtons[static_cast<std::size_t>(page)]->SetIsSelected(true);
    }
    if (!book) {
        return;
    }
    book->SetPagePanel(page);
    if (setupPanels) {
        SetupPanel();
    }
}

void FAQInfoPanel::SetupPanel() {
    // After a swipe the following panel is usually the book's new current one, so it is detached
    // first and then added back below, centred and opaque.
    if (followingPagePanel != nullptr) {
        followingPagePanel->RemoveFromContainer();
        followingPagePanel = nullptr;
    }
    if (currentPagePanel != nullptr && currentPagePanel != book->CurrentPagePanel()) {
        currentPagePanel->RemoveFromContainer();
    }
    currentPagePanel = book->CurrentPagePanel();
    if (currentPagePanel != nullptr) {
        AddChild(currentPagePanel);
        currentPagePanel->SetX(0.0f);
        currentPagePanel->SetAlpha(255);
    }
}

void FAQInfoPanel::OnNextPage(UI::Button* button) {
    if (!buttonsEnabled || !book) {
        return;
    }
    SelectPage(book->CurrentPageIndex() + 1, true);
    if (button != nullptr) {
        button->ScheduleUIEvent(UIEventType::Click);
    }
}

void FAQInfoPanel::OnPreviousPage(UI::Button* button) {
    if (!buttonsEnabled || !book) {
        return;
    }
    SelectPage(book->CurrentPageIndex() == 0 ? FAQBook::TotalPageCount - 1 : book->CurrentPageIndex() - 1, true);
    if (button != nullptr) {
        button->ScheduleUIEvent(UIEventType::Click);
    }
}

void FAQInfoPanel::OnSelectPage(UI::Button* button, const FTouch*) {
    auto* select = dynamic_cast<FAQSelectButton*>(button);
    if (!buttonsEnabled || select == nullptr) {
        return;
    }
    SelectPage(select->FAQIndex(), true);
}

void FAQInfoPanel::UpdatePosition(Vector2 position, float percentage, bool) {
    if (!book || currentPagePanel == nullptr) {
        return;
    }
    // Page buttons and arrows are blocked until OnScrollEnd, so a click cannot change the page in
    // the middle of a swipe.
    SetButtonsEnabled(false);
    currentPagePanel->SetX(-position.x);
    // The middle of the scroll (0.5) gives 0 and either end gives 255. At 0.75 the result is 127,
    // so the current page has alpha 128 and its neighbour 127.
    const int a = std::clamp(static_cast<int>(std::fabs(percentage - 0.5f) * 2.0f * 255.0f), 0, 255);
    currentPagePanel->SetAlpha(255 - a);
    const BooleanDirection direction = position.x >= 0.0f ? BooleanDirection::LEFT : BooleanDirection::RIGHT;
    // A drag that crosses the centre changes the neighbour: the old one is detached and the page
    // on the other side fetched.
    if (followingPagePanel == nullptr || direction != previousDragDirection) {
        if (followingPagePanel != nullptr) {
            followingPagePanel->RemoveFromContainer();
        }
        const int current = book->CurrentPageIndex();
        const int neighbour = direction == BooleanDirection::LEFT
                                  ? (current + 1) % FAQBook::TotalPageCount
                                  : (current + FAQBook::TotalPageCount - 1) % FAQBook::TotalPageCount;
        followingPagePanel = book->GetPanel(neighbour);
        if (followingPagePanel != nullptr) {
            AddChild(followingPagePanel);
        }
    }
    if (followingPagePanel != nullptr) {
        followingPagePanel->SetAlpha(a);
        // The neighbour stays one page width from the current panel. At position 100 the current
        // page is at -100 and the next at 330; at 430 the next one has arrived at 0.
        followingPagePanel->SetX((direction == BooleanDirection::LEFT ? SwipeDistance : -SwipeDistance) - position.x);
    }
    previousDragDirection = direction;
}

void FAQInfoPanel::OnDock(int snapPoint) {
    // `hasDocked` lets one swipe turn one page only, however often docking is signalled before the
    // scroll ends.
    if (snapPoint == 1 || hasDocked || !book) {
        return;
    }
    if (snapPoint == 0) {
        const int current = book->CurrentPageIndex();
        SelectPage(current == 0 ? FAQBook::TotalPageCount - 1 : current - 1, false);
    } else if (snapPoint == 2) {
        SelectPage(book->CurrentPageIndex() + 1, false);
    }
    hasDocked = true;
}

void FAQInfoPanel::OnScrollEnd(bool) {
    if (hasDocked) {
        SetupPanel();
        hasDocked = false;
        // Recentres the scroll after the swap, so that the next swipe again starts with a page's
        // reach on both sides.
        scrollPanel->SetLocalPosition(Vector2(0.0f, 0.0f));
    }
    SetButtonsEnabled(true);
}

void FAQInfoPanel::Update(const TimeInterval& time) {
    if (!book) {
        return;
    }
    if (!IsLocked()) {
        arrowButtonContext->Update();
        radioButtonContext->Update();
    }
    // Not null here: a book exists only if the game was made, and this living panel keeps
    // ReleaseHelpGame from dropping it.
    Game& game = *HelpGame();
    // The help runs on real time: the game a help screen stands over is paused meanwhile.
    const TimeInterval real(time.UnsyncedDelta(), TimeScale::Single);
    game.Update(time.UnsyncedDelta());
    scrollPanel->Update(real);
    CityView& view = game.View();
    if (BuildFlags::IsMobile) {
        const float s = view.Screen().aspectScale;
        const float delta = InGameLayout::AspectRatioDelta();
        if (s > 0.0f && delta > 0.0f) {
            // With an aspect scale of 2 and a ratio delta of 1.2 the zoom is 0.5 * 0.75 = 0.375.
            // Both values are checked first because they are divisors.
            view.SetZoom((1.0f / s) * (0.9f / delta));
        }
    }
    // The view is told where its layer stands, so that touches (the player's and the examples') convert back.
    if (view.LayerScale() != 0.0f) {
        // An adjusted position of (87.5, 32) at layer scale 0.5 moves the view to (-175, -64).
        // This comes before the book's update, whose examples rely on the view's place.
        view.MoveTo(-AdjustedCityPosition() / view.LayerScale(), true);
    }
    book->Update(real);
    if (Station* overcrowded = game.GetOvercrowdedStation(); overcrowded != nullptr && game.CanStationsOvercrowd) {
        // Clearing the flag keeps this branch from running again until something allows
        // overcrowding once more. The timer is stopped and the station forgotten before the help
        // returns to its first page.
        game.CanStationsOvercrowd = false;
        overcrowded->StopExpiryTimer();
        game.ResetOvercrowdedStation();
        SelectPage(0, true);
    }
}

void FAQInfoPanel::ResetFAQ() {
    SelectPage(0, true);
    if (book) {
        book->ResetFAQ();
    }
}

void FAQInfoPanel::HandleThemeChanged(const Theme* newTheme) {
    Panel::HandleThemeChanged(newTheme);
    if (currentPagePanel != nullptr) {
        currentPagePanel->HandleThemeChanged(newTheme);
    }
    if (Game* game = HelpGame()) {
        game->HandleThemeChanged();
        game->GetCity().HandleThemeChanged();
    }
    if (book) {
        book->HandleThemeChanged(newTheme);
    }
    if (leftButton) {
        leftButton->HandleThemeChanged(newTheme);
    }
    if (rightButton) {
        rightButton->HandleThemeChanged(newTheme);
    }
}

void FAQInfoPanel::HandleTransitionOut() {
    if (book) {
        book->HandleTransitionOut();
    }
}
