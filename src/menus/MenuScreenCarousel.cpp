/*
 * Pans the menu city from the scroller's positions and picks the focused card from them. Signals
 * arrive through the connections made in Attach: a position moves the menu and focuses the closest
 * card, a docking step docks one, and the end of a scroll docks the selection if that has not
 * happened yet. Update works the other way once a frame, measuring the cards against the city's
 * position and handing that position back to the scroller. Both paths share the origin, the card
 * list and the selection, so a scroller must be attached before a scrolled selection, a touch
 * track or an update with cards.
 */
#include "menus/MenuScreenCarousel.h"

#include "content/UIConstants.h"
#include "engine/Engine.h"
#include "framework/FInstancedGeoSprite.h"
#include "geometry/GeoFactory.h"
#include "math/Vector2Extensions.h"
#include "menus/IMenuCity.h"
#include "menus/Menu.h"
#include "menus/MenuScreen.h"
#include "music/UIEventType.h"
#include "ui/Button.h"
#include "ui/CityScreenButton.h"
#include "ui/Frame.h"
#include "ui/ScenePartition.h"
#include "ui/ScrollPanel.h"

#include <algorithm>
#include <cmath>
#include <limits>

MenuScreenCarousel::MenuScreenCarousel(MenuScreen& owner, Hooks carouselHooks, Vector2 highlightDimensions,
                                       Vector2 highlightPosition, int highlightLayer)
    : screen(owner), hooks(std::move(carouselHooks)), textColor(UI::Constants::BLACK),
      backgroundColor(UI::Constants::CITY_BACKGROUND), iconColor(UI::Constants::WHITE) {
    highlightRectangle = std::make_unique<FInstancedGeoSprite>(
        GeoFactory::Instance().UnitSquare(), CurrentPartition(&Scene::MenuBackgroundPartitionId), highlightLayer);
    highlightRectangle->SetColor(backgroundColor.GetColor(screen.GetTheme()));
    highlightRectangle->SetScaleX(highlightDimensions.x);
    highlightRectangle->SetScaleY(highlightDimensions.y);
    highlightRectangle->SetPosition(highlightPosition);
    // The frame gets a bare pointer, while the carousel's unique_ptr remains the owner of the
    // sprite.
    screen.GetFrame().AddChild(highlightRectangle.get());
}

// Defined here because the header only forward-declares FInstancedGeoSprite, and unique_ptr needs
// the complete type to delete it.
MenuScreenCarousel::~MenuScreenCarousel() = default;

void MenuScreenCarousel::Attach(ScrollPanel& scroller) {
    scrollPanel = &scroller;
    // A second Attach replaces the earlier connections instead of adding to them. The handlers
    // capture `this`, so the carousel must stay at one address; the deleted copy operations also
    // rule out moves.
    connections.clear();
    connections.emplace_back(scroller.SignalPosition.Connect(
        [this](Vector2 position, float, bool overThreshold) { UpdatePosition(position, overThreshold); }));
    connections.emplace_back(scroller.SignalDocking.Connect([this](int index) { OnDock(index); }));
    connections.emplace_back(scroller.SignalScrollStart.Connect([this] {
        if (hooks.scrollStarted) {
            hooks.scrollStarted();
        }
    }));
    connections.emplace_back(scroller.SignalScrollEnd.Connect([this](bool organic) { OnScrollEnd(organic); }));
}

// The exact inverse of ButtonPositionToLocal, so the steps run in reverse order and the screen's
// scale must not be zero. With origin x 100, scale 0.5 and no rotation, local x 150 becomes (150 -
// 100) / 0.5 = 100, and the way back gives 100 * 0.5 + 100 = 150.
Vector2 MenuScreenCarousel::LocalToButtonPosition(Vector2 local) const {
    return Vector2Extensions::GetRotatedVector(local - origin, screen.Rotation()) / screen.Scale();
}

Vector2 MenuScreenCarousel::ButtonPositionToLocal(Vector2 button) const {
    return Vector2Extensions::GetRotatedVector(button * screen.Scale(), -screen.Rotation()) + origin;
}

Vector2 MenuScreenCarousel::FocusPosition(int index) const {
    // An index out of range gives the origin, which also keeps front() from being called on an
    // empty list.
    if (index < 0 || index >= static_cast<int>(cards.size())) {
        return origin;
    }
    // A card is at the focus when the menu city stands as far from the origin as the card from the first one.
    const Vector2 first = ButtonPositionToLocal(cards.front()->GetPosition());
    // The first card always yields the origin itself. With the origin at x 100, the first card at
    // local x 100 and the wanted one at 300, the city has to stand at 100 + (300 - 100) = 300.
    return origin + (ButtonPositionToLocal(cards[static_cast<std::size_t>(index)]->GetPosition()) - first);
}

void MenuScreenCarousel::SetCards(std::vector<CityScreenButton*> value) {
    cards = std::move(value);
    // The selection points into the list just replaced, so it cannot be kept. No hook runs for
    // this.
    selection = nullptr;
}

int MenuScreenCarousel::IndexOf(const CityScreenButton* card) const {
    auto it = std::find(cards.begin(), cards.end(), card);
    return it == cards.end() ? -1 : static_cast<int>(it - cards.begin());
}

bool MenuScreenCarousel::FocusCard(CityScreenButton* card) {
    // UpdatePosition calls this on each scroll position, so an unchanged card must leave before
    // the flags and the hook are touched.
    if (card == selection) {
        return false;
    }
    // The card left behind is marked as former focus, which makes Update go on measuring its real
    // distance while the scroller heads for another snap point.
    if (selection && selection->IsFocus()) {
        selection->SetIsFocus(false);
        selection->SetWasFocus(true);
    }
    if (card && !card->IsFocus()) {
        card->SetIsFocus(true);
        card->UpdateFocus();
    }
    // Stored before the hook runs, so a handler that asks for Selection() sees the new card. A
    // null card is accepted and leaves nothing selected.
    selection = card;
    if (hooks.selectionChanged) {
        hooks.selectionChanged();
    }
    return true;
}

void MenuScreenCarousel::SelectCard(CityScreenButton* card, bool tween) {
    const int found = IndexOf(card);
    // A null card, or one that is not in the list, falls back to the first card.
    const int k = found < 0 ? 0 : found;
    if (tween && scrollPanel->GetNumSnapPoints() > 0) {
        scrollPanel->ScrollToSnapPoint(k, SelectDuration, false);
        // The scroller ignores input for the frame in which the tap or key press asked for this
        // scroll. The selection is not changed here; it follows from the positions the scroller
        // reports on the way.
        scrollPanel->SetIgnoreInputOnFrame(Engine::Get().Time().FrameCount());
        return;
    }
    // Index 0 may be only the fallback, so an empty list has to stop here before the cards are
    // indexed.
    if (cards.empty()) {
        return;
    }
    UpdatePosition(FocusPosition(k), true);
    // UpdatePosition has already focused the card closest in x; this call makes the requested card
    // win if the two differ.
    FocusCard(cards[static_cast<std::size_t>(k)]);
    if (hooks.selectedAtOnce) {
        hooks.selectedAtOnce();
    }
    // No scroll passes over the other cards on this path, so they are put out of focus and
    // undocked by hand.
    for (std::size_t i = 0; i < cards.size(); ++i) {
        if (static_cast<int>(i) != k) {
            cards[i]->SetFocalDistance(FarFocalDistance);
            cards[i]->SetDockProgress(0.0f);
        }
    }
    CityScreenButton* chosen = cards[static_cast<std::size_t>(k)];
    chosen->SetFocalDistance(0.0f);
    chosen->Dock(false);
}

bool MenuScreenCarousel::Tap(CityScreenButton* card) {
    if (!card || IndexOf(card) < 0) {
        return false;
    }
    // Only a docked selection counts as confirmed. A tap on the selection while it is still
    // undocked scrolls to it again and returns false.
    if (card == selection && card->IsDocked()) {
        return true;
    }
    SelectCard(card, true);
    card->ScheduleUIEvent(UIEventType::CitySelected);
    return false;
}

CityScreenButton* MenuScreenCarousel::Update() {
    if (cards.empty()) {
        return nullptr;
    }
    const Vector2 first = ButtonPositionToLocal(cards.front()->GetPosition());
    const Vector2 camera = screen.GetMenu().GetCity().Position();
    const int target = scrollPanel->TargetSnapPoint();
    CityScreenButton* nearest = nullptr;
    float nearestDistance = std::numeric_limits<float>::max();
    for (std::size_t i = 0; i < cards.size(); ++i) {
        CityScreenButton* card = cards[i];
        float distance = FarFocalDistance;
        // While the scroller heads for a snap point, the cards it merely passes stay at the far
        // distance; the target and the former focus are measured. A target of -1 has every card
        // measured.
        if (target == -1 || target == static_cast<int>(i) || card->WasFocus()) {
            // Zero when the city stands at the card's FocusPosition. With origin and first card at
            // x 100, a card at 300 and the city at 250, the distance is 0 + 50.
            distance = ((origin - first) + (ButtonPositionToLocal(card->GetPosition()) - camera)).Magnitude();
        }
        if (lockFocusToSelection && card == selection) {
            distance = 0.0f;
        }
        card->SetFocalDistance(distance);
        // The strict comparison gives a tie to the earlier card, and even cards that are all at
        // the far distance yield the first of them.
        if (distance < nearestDistance) {
            nearestDistance = distance;
            nearest = card;
        }
    }
    BlendColors(nearest);
    HandleArrowKeys();
    scrollPanel->SetLocalPosition(camera);
    return nearest;
}

void MenuScreenCarousel::BlendColors(const CityScreenButton* nearest) {
    // An ordinary card, or none, gives 0 and the plain colours; an alternate card brings in its
    // own as its alpha scale rises towards 1.
    const float c = nearest && nearest->IsAlternate() ? nearest->AlphaScale() : 0.0f;
    alternateBlend = c;
    CircadianColor::LerpInto(textColor, UI::Constants::BLACK, UI::Constants::ALTERNATE_CITY_WHITE, c);
    CircadianColor::LerpInto(backgroundColor, UI::Constants::CITY_BACKGROUND, UI::Constants::ALTERNATE_CITY_BACKGROUND,
                             c);
    CircadianColor::LerpInto(iconColor, UI::Constants::WHITE, UI::Constants::BLACK, c);
    // The sprite is given a colour already resolved for the theme, so it has to be set again after
    // each blend.
    highlightRectangle->SetColor(backgroundColor.GetColor(screen.GetTheme()));
}

void MenuScreenCarousel::HandleArrowKeys() {
    // Keys belong to the screen on show, and not while a popup (a confirmation) stands over it.
    Menu& menu = screen.GetMenu();
    if (!selection || selection->IsLocked() || menu.CurrentScreen() != &screen || menu.ModalScreen()) {
        return;
    }
    const EngineInput& input = Engine::Get().Input();
    int step = 0;
    if (input.GetKeyDown(KeyCode::LeftArrow)) {
        step = -1;
    } else if (input.GetKeyDown(KeyCode::RightArrow)) {
        step = 1;
    }
    // The row does not wrap: with three cards and the last selected, Right gives 2 + 1 = 3, which
    // fails the range test. Left wins if both keys go down in one frame.
    const int next = IndexOf(selection) + step;
    if (step != 0 && next >= 0 && next < static_cast<int>(cards.size())) {
        CityScreenButton* card = cards[static_cast<std::size_t>(next)];
        SelectCard(card, true);
        card->ScheduleUIEvent(UIEventType::CitySelected);
    }
}

void MenuScreenCarousel::UpdatePosition(Vector2 position, bool overThreshold) {
    screen.GetMenu().SetLocalPosition(position, false);
    // Past the threshold the touch counts as a drag, so pending button touches are dropped in the
    // global frame, where the cards stand, and in the screen's own frame.
    if (overThreshold) {
        screen.GlobalFrame().CancelButtonTouches();
        screen.GetFrame().CancelButtonTouches();
    }
    CityScreenButton* closest = nullptr;
    float best = std::numeric_limits<float>::max();
    for (CityScreenButton* card : cards) {
        const float x = screen.GetLocalPosition(ButtonPositionToLocal(card->GetPosition()), StationScrollOffset).x;
        // Only x decides. With cards at 0 and 400 and a position of 250 the distances are 250 and
        // 150, so the second card is focused; an exact tie stays with the earlier one.
        const float d = std::fabs(x - position.x);
        if (d < best) {
            best = d;
            closest = card;
        }
    }
    if (closest) {
        FocusCard(closest);
    }
}

void MenuScreenCarousel::OnDock(int index) {
    // Snap point numbers double as card indices, because SetTouchTrack makes one snap point for
    // each card in list order.
    if (index >= 0 && index < static_cast<int>(cards.size())) {
        cards[static_cast<std::size_t>(index)]->Dock(true);
    }
}

void MenuScreenCarousel::OnScrollEnd(bool organic) {
    if (hooks.scrollEnded) {
        hooks.scrollEnded();
    }
    // A scroll that ends on its card without a last docking step docks it here.
    if (selection && !selection->IsDocked()) {
        selection->Dock(true);
    }
    // Tap and HandleArrowKeys schedule this event themselves when they ask for a scroll, so here
    // it is left to scrolls reported as organic.
    if (organic && selection) {
        selection->ScheduleUIEvent(UIEventType::CitySelected);
    }
}

void MenuScreenCarousel::SetTouchTrack() {
    if (cards.empty()) {
        return;
    }
    // The end points are read from the cards' present places, so the cards must be laid out before
    // this call.
    scrollPanel->SetTouchCoordinates(cards.front()->LocalToGlobal(Vector2()), cards.back()->LocalToGlobal(Vector2()));
    scrollPanel->SetNumSnapPoints(static_cast<int>(cards.size()));
}

void MenuScreenCarousel::EnableCards() {
    SetTouchTrack();
    for (CityScreenButton* card : cards) {
        card->SetIsEnabled(true);
        card->HandleTransitionedIn();
    }
}

void MenuScreenCarousel::DisableCards() {
    for (CityScreenButton* card : cards) {
        card->SetIsEnabled(false);
        card->HandleTransitionOut();
    }
}

void MenuScreenCarousel::LeaveForGame() {
    for (CityScreenButton* card : cards) {
        // Without the former-focus flag a card is no longer measured by Update while the scroller
        // heads for another one. Unlike DisableCards, this does not tell the cards of a
        // transition.
        card->SetWasFocus(false);
        card->SetIsEnabled(false);
    }
}

void MenuScreenCarousel::BlockScrollWhileOver(UI::Button& button) {
    // Kept apart from the scroller's connections so that Attach does not drop them. The handlers
    // read `scrollPanel` when they run, and so act on the scroller attached at that time.
    hoverConnections.emplace_back(
        button.SignalMouseIn.Connect([this](UI::Button*, const FTouch*) { scrollPanel->SetInputBlocked(true); }));
    hoverConnections.emplace_back(
        button.SignalMouseOut.Connect([this](UI::Button*, const FTouch*) { scrollPanel->SetInputBlocked(false); }));
}
