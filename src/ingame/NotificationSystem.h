#pragma once
// Short system messages shown one after another in a grey box, in the menus and in games alike. Each box stays
// DisplayDuration seconds; it then fades out over FadeOutDuration while the GapDuration pause before the next one
// runs. A text that is already queued or on screen is not queued again. Created on first use; the application
// updates it once per frame. Main thread only.
//
// The box is a TextMessage on the scene's overlay stage (bottom left or top centre, 50 units in from the
// edges); without a scene or fonts (headless runs) the boxes run their time unseen. While a box with a link
// shows, the system is a single-touch target: a tap that begins and ends in the bottom 150 units of the screen
// under a bottom-left box opens the link (only an https address) and ends the box's time.

#include "engine/EnumTable.h"
#include "framework/FTouch.h"
#include "text/LocalizedString.h"

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class TextMessage;

class NotificationSystem : public FSingleTouchableInterface {
public:
    enum class Position : int { BOTTOM_LEFT = 0, TOP_CENTRE = 1 };

    // Seconds.
    static constexpr float DisplayDuration = 9.0f;
    static constexpr float FadeInDuration = 1.0f;   // at the start of the display time
    static constexpr float FadeOutDuration = 0.45f; // at the start of the gap
    static constexpr float GapDuration = 2.0f;
    // Taps near a link's box are claimed by the system before ordinary widgets.
    static constexpr int TouchPriority = 100;

    struct Notification {
        LocalizedString message;
        Position position = Position::BOTTOM_LEFT;
        std::string link; // empty for none
    };

    // Overlay units from the screen's edges to the box, and the height of the strip a tap on a link may start in.
    static constexpr float EdgeMargin = 50.0f;
    static constexpr float LinkTouchHeight = 150.0f;

    static NotificationSystem& Instance();

    // Queues the notification unless one with the same text (the locale is not compared) is queued or on screen.
    void AddNotification(LocalizedString message, Position position, std::string link = {});
    void Update(float deltaTime);
    // Ends the time of the box on screen (it fades on the next update) and empties the queue.
    void DismissNotifications();
    bool IsShowingMessage(std::string_view text) const;

    // The box in its display time, if any, and how long it has been shown (seconds).
    const Notification* Current() const { return current ? &*current : nullptr; }
    float CurrentAge() const { return currentAge; }
    // The box fading out at the start of the gap, if any, and how far into its fade it is (seconds).
    const Notification* Fading() const { return fading ? &*fading : nullptr; }
    float FadingAge() const { return fadingAge; }
    // Seconds left in the current phase (display time or gap); -1 before the first notification.
    float Timer() const { return timer; }
    // The link of the box on screen and where that box is; empty once the box has gone.
    const std::string& CurrentLink() const { return currentLink; }
    Position CurrentLinkPosition() const { return currentLinkPosition; }

    // While false the boxes run their time unseen: a new value takes the box on screen off the overlay stage or
    // puts it back.
    bool IsVisible() const { return isVisible; }
    void SetIsVisible(bool value);
    // The box drawn for the current notification (null when none is drawn), and its place on the overlay stage.
    const TextMessage* CurrentBox() const { return box.get(); }
    // Whether the system is registered as a touch target.
    bool IsListeningForInput() const { return isListeningForInput; }

    // ---- Touch target ----
    int touchPriority() const override { return TouchPriority; }
    bool HandleSingleTouchBegan(const FTouch& touch) override;
    void HandleSingleTouchMoved(const FTouch&) override {}
    void HandleSingleTouchEnded(const FTouch& touch) override;
    void HandleSingleTouchCanceled(const FTouch&) override { hasCapturedTouch = false; }
    // Whether a touch at `position` (overlay units, origin at the screen's centre) is on the link's box.
    bool IsNearLink(Vector2 position) const;

    std::size_t QueuedCount() const { return queue.size(); }
    // Back to a fresh system (tests).
    void Clear();

private:
    NotificationSystem() = default;
    ~NotificationSystem() override;
    void Show(Notification notification);
    void ListenForInput(bool listen);
    void DropBoxes();

    std::deque<Notification> queue; // oldest first
    std::optional<Notification> current;
    std::optional<Notification> fading;
    float currentAge = 0.0f;
    float fadingAge = 0.0f;
    float timer = -1.0f;
    std::string currentLink;
    Position currentLinkPosition = Position::BOTTOM_LEFT;
    bool isVisible = true;
    bool isListeningForInput = false;
    bool hasCapturedTouch = false;
    std::unique_ptr<TextMessage> box;       // the current notification's, while drawn
    std::unique_ptr<TextMessage> fadingBox; // the last one, while it fades out
};

template <> struct EnumInfo<NotificationSystem::Position> {
    static constexpr bool isFlags = false;
    static constexpr EnumEntry<NotificationSystem::Position> entries[] = {
        {NotificationSystem::Position::BOTTOM_LEFT, "BOTTOM_LEFT"},
        {NotificationSystem::Position::TOP_CENTRE, "TOP_CENTRE"}};
};
