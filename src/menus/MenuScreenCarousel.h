#pragma once
// The card carousel of the city and resume screens: cards laid along the menu city's row of card places, scrolled
// by a drag that pans the menu city itself (or by the arrow keys and taps, which snap to a card), so that the card
// that comes to the screen's focus docks, grows and becomes the selection. Its screen builds and places the cards,
// adds the scroller to its play panel and hands both over; the carousel keeps the focus and the selection, blends
// the colours of the highlight behind the focus (dark for an alternate city), steps with Left and Right while its
// screen is current with no popup over it, and tells its screen what the screen adds through its hooks.
//
// Card space: the cards stand in the screen's global frame, whose origin shows the screen's focus; a menu-city
// point p lies at rotate(p - origin, rotation) / scale there.

#include "content/CircadianColor.h"
#include "engine/Signal.h"
#include "engine/Vector2.h"

#include <functional>
#include <memory>
#include <vector>

class CityScreenButton;
class FInstancedGeoSprite;
class MenuScreen;
class ScrollPanel;
class Theme;
namespace UI {
class Button;
}

class MenuScreenCarousel {
public:
    static constexpr float SelectDuration = 0.4f;      // seconds of the scroll to a keyed or tapped card
    static constexpr float FarFocalDistance = 1000.0f; // the distance of a card out of the running
    // Where, from a card's place, the scroll position is compared to find the card under it.
    static constexpr Vector2 StationScrollOffset{0.0f, 0.0f};

    struct Hooks {
        std::function<void()> selectionChanged; // the focus moved to another card
        std::function<void()> selectedAtOnce;   // a card was selected without a scroll (refresh what it shows)
        std::function<void()> scrollStarted;    // the player or a snap began to move the carousel
        std::function<void()> scrollEnded;      // it came to rest (before the selection docks and sounds)
    };

    // The highlight behind the focus goes into the screen's frame on `highlightLayer`.
    MenuScreenCarousel(MenuScreen& screen, Hooks hooks, Vector2 highlightDimensions, Vector2 highlightPosition,
                       int highlightLayer);
    ~MenuScreenCarousel();
    MenuScreenCarousel(const MenuScreenCarousel&) = delete;
    MenuScreenCarousel& operator=(const MenuScreenCarousel&) = delete;

    // The scroller of the screen's play panel, which outlives the carousel's use of it.
    void Attach(ScrollPanel& scroller);
    ScrollPanel& Scroller() const { return *scrollPanel; }
    // The screen's position once it is placed: the focus in menu-city units.
    void SetOrigin(Vector2 value) { origin = value; }
    Vector2 Origin() const { return origin; }
    Vector2 LocalToButtonPosition(Vector2 local) const;
    Vector2 ButtonPositionToLocal(Vector2 button) const;
    // The menu-city position at which card `index` stands at the focus.
    Vector2 FocusPosition(int index) const;

    // The cards in carousel order (the screen's panel owns them); the selection is cleared.
    void SetCards(std::vector<CityScreenButton*> value);
    const std::vector<CityScreenButton*>& Cards() const { return cards; }
    CityScreenButton* Selection() const { return selection; }
    void ClearSelection() { selection = nullptr; }
    // -1 for a card that is not in the carousel.
    int IndexOf(const CityScreenButton* card) const;
    // While set the selection's focal distance is 0 (the camera flies and the selected card stays in focus).
    void SetLockFocusToSelection(bool value) { lockFocusToSelection = value; }
    bool IsFocusLockedToSelection() const { return lockFocusToSelection; }

    // True when the selection changed.
    bool FocusCard(CityScreenButton* card);
    // With `tween` (and snap points) the carousel scrolls there in 0.4 s and focus and docking follow; otherwise
    // the card is focused and docked at once and every other card sent away.
    void SelectCard(CityScreenButton* card, bool tween);
    // A tap on a card: true for the docked selection (the screen starts its game); another card is selected with
    // a scroll and sounds.
    bool Tap(CityScreenButton* card);

    // One frame of the carousel (with cards): the focal distances, the colour blend by the nearest card, the arrow
    // keys and the scroller following the camera. Gives the nearest card, null without cards.
    CityScreenButton* Update();
    // The alternate blend of the last update: the nearest card's alpha scale when it is an alternate, else 0.
    float AlternateBlend() const { return alternateBlend; }
    // The screen's colours, changed in place each frame; labels that were handed them follow.
    CircadianColor& TextColor() { return textColor; }
    CircadianColor& BackgroundColor() { return backgroundColor; }
    CircadianColor& IconColor() { return iconColor; }
    const FInstancedGeoSprite& Highlight() const { return *highlightRectangle; }

    // The scroller's touch track from the first card to the last, one snap point a card.
    void SetTouchTrack();
    // The end of an entrance: the touch track set, every card enabled and told.
    void EnableCards();
    // The start of a departure: every card disabled and told.
    void DisableCards();
    // A game starts: no card keeps its fading focus, none takes touches.
    void LeaveForGame();
    // A pointer over `button` does not drag the carousel.
    void BlockScrollWhileOver(UI::Button& button);

private:
    void UpdatePosition(Vector2 position, bool overThreshold);
    void OnDock(int index);
    void OnScrollEnd(bool organic);
    void BlendColors(const CityScreenButton* nearest);
    void HandleArrowKeys();

    MenuScreen& screen;
    Hooks hooks;
    ScrollPanel* scrollPanel = nullptr;             // the screen's play panel's
    std::vector<ScopedConnection> connections;      // the scroller's
    std::vector<ScopedConnection> hoverConnections; // the buttons' that block the scroller
    Vector2 origin;
    std::vector<CityScreenButton*> cards;
    CityScreenButton* selection = nullptr; // one of the cards
    bool lockFocusToSelection = false;
    float alternateBlend = 0.0f;
    CircadianColor textColor;
    CircadianColor backgroundColor;
    CircadianColor iconColor;
    std::unique_ptr<FInstancedGeoSprite> highlightRectangle;
};
