/*
 * Builds one picture of tip pieces on an offscreen stage and captures it into an image. The circle
 * resolution and the installed display modes are swapped for fixed values first and put back at
 * the end, outside the block that owns the stage. Inside it, a beige page goes behind the chosen
 * pieces, and time is advanced by hand because no frames run. The capture must come while those
 * pieces are alive; they are dropped right after it.
 */
#include "ingame/TipGallery.h"

#include "base/Constants.h"
#include "content/DisplayModes.h"
#include "content/Theme.h"
#include "content/ThemeDatabase.h"
#include "content/UIConstants.h"
#include "engine/PngImage.h"
#include "engine/TweenManager.h"
#include "framework/FInstancedGeoSprite.h"
#include "framework/FOffscreenStage.h"
#include "framework/FStage.h"
#include "framework/Scene.h"
#include "framework/text/Font.h"
#include "framework/text/FontDatabase.h"
#include "geometry/GeoFactory.h"
#include "ingame/AnchoredMessage.h"
#include "ingame/NotificationSystem.h"
#include "ingame/TextMessage.h"
#include "ingame/Tip.h"
#include "text/LocaleDatabase.h"
#include "text/StringId.h"

#include <memory>
#include <vector>

namespace {

// Both answers are fixed, so the picture does not depend on the modes installed by the rest of the
// program.
class DayModes : public IDisplayModes {
public:
    bool IsNightModeOn() const override { return false; }
    bool IsColorblindModeOn() const override { return false; }
};

// Runs the tween manager as frames would, so that the pieces reach the pose they are drawn in.
void Advance(float seconds) {
    // Steps of 0.05 s instead of one long jump: 1.2 s becomes about 24 updates and 3 s about 60.
    // Rounding in the float sum can add one more.
    for (float t = 0.0f; t < seconds; t += 0.05f) {
        TweenManager::Instance().Update(0.05f);
    }
}

// The stage is given raw pointers, so the bubbles are handed back through the vector and the
// caller keeps them alive until the capture is done.
void DrawBubbles(Scene& scene, float w, float h, std::vector<std::unique_ptr<AnchoredMessage>>& bubbles) {
    struct ShownBubble {
        StringId key;
        CardinalDirection direction;
        bool hollow;
        Vector2 at;
    };
    // Positions are fractions of the picture measured from its centre, so the layout follows the
    // size asked for. At 1024 by 576 the first bubble lands at (-460.8, -230.4).
    const ShownBubble shownBubbles[] = {
        {StringId::BUILD_LINE_START_TIP, CardinalDirection::NORTHEAST, false, {-w * 0.45f, -h * 0.40f}},
        {StringId::BUILD_LINE_END_TIP, CardinalDirection::SOUTHWEST, false, {w * 0.45f, h * 0.40f}},
        {StringId::MIDDLE_EDIT_LINK_TIP, CardinalDirection::SOUTHEAST, true, {-w * 0.42f, h * 0.42f}},
        {StringId::CONNECT_TIP, CardinalDirection::WEST, false, {w * 0.42f, -h * 0.36f}},
    };
    for (const ShownBubble& entry : shownBubbles) {
        auto bubble = std::make_unique<AnchoredMessage>(entry.key, entry.direction, AnchoredMessage::DefaultRadius,
                                                        nullptr, 0, entry.hollow, false, false);
        scene.OverlayStage().AddChild(bubble.get());
        bubble->Show(entry.at, CardinalDirection::NONE, false);
        bubbles.push_back(std::move(bubble));
    }
    Advance(3.0f);
}

} // namespace

bool TipGallery::RenderOffscreen(Picture picture, int width, int height, PngImage& image, std::string& error) {
    // Checked before anything shared is changed, so this early return has nothing to put back.
    if (!LocaleDatabase::Instance().FallbackLocale()) {
        error = "the locales are not loaded";
        return false;
    }
    const int savedResolution = Constants::CIRCLE_RESOLUTION;
    Constants::CIRCLE_RESOLUTION = Constants::DEFAULT_CIRCLE_RESOLUTION;
    const IDisplayModes* savedModes = DisplayModes::Installed();
    // Installed by address, so it is declared outside the stage's block and has to live until the
    // saved modes are installed again.
    const DayModes day;
    DisplayModes::Install(&day);
    bool ok = false;
    {
        FOffscreenStage::Options options;
        options.loadFonts = true;
        FOffscreenStage stage(width, height, options);
        if (!stage.Ok()) {
            error = stage.Error();
        } else {
            Scene& scene = stage.GetScene();
            if (!FontDatabase::Helvetica18->GetFFont(*LocaleDatabase::Instance().FallbackLocale())) {
                error = "the fonts are not baked";
            } else {
                const float w = static_cast<float>(width);
                const float h = static_cast<float>(height);
                auto page = std::make_unique<FInstancedGeoSprite>(GeoFactory::Instance().UnitSquare(),
                                                                  scene.MenuBackgroundPartitionId(), 0);
                page->SetColor(UI::Constants::LIGHT_BEIGE.Resolve());
                // The scale is half the picture, 512 by 288 at the default size, in the same
                // centred coordinates that the pieces use.
                page->SetScaleX(w * 0.5f);
                page->SetScaleY(h * 0.5f);
                scene.OverlayStage().AddChild(page.get());

                std::vector<std::unique_ptr<AnchoredMessage>> bubbles;
                std::vector<std::unique_ptr<TouchTip>> fingers;
                std::unique_ptr<TextMessage> textBox;
                switch (picture) {
                case Picture::Bubbles:
                    DrawBubbles(scene, w, h, bubbles);
                    break;
                case Picture::Finger: {
                    // Raised as it fades in, pressed at the start, and lifting at the end.
                    const float poses[] = {0.3f, 1.2f, 4.4f};
                    ThemeDatabase::Instance().Load();
                    const Theme* theme = ThemeDatabase::Instance().Item("tube");
                    for (int i = 0; i < 3; ++i) {
                        auto tip = std::make_unique<TouchTip>(nullptr);
                        if (theme != nullptr) {
                            tip->HandleThemeChanged(*theme);
                        }
                        scene.OverlayStage().AddChild(tip.get());
                        // Three columns: at a width of 1024 the fingers start at x = -307.2, 0 and
                        // 307.2.
                        const Vector2 start(-w * 0.3f + w * 0.3f * static_cast<float>(i), h * 0.15f);
                        tip->DoDrag(start, start + Vector2(40.0f, -80.0f));
                        // Each finger jumps straight to its own moment of the gesture, so one
                        // picture holds three times at once and needs no Advance.
                        tip->Update(poses[i]);
                        fingers.push_back(std::move(tip));
                    }
                    break;
                }
                case Picture::Notification: {
                    NotificationSystem& system = NotificationSystem::Instance();
                    // The system is a singleton, so notifications left by earlier code are cleared
                    // before this one is added, and again after the capture.
                    system.Clear();
                    system.AddNotification(
                        LocalizedString(LocaleDatabase::Instance().FallbackLocale(), "A new city is ready to play."),
                        NotificationSystem::Position::BOTTOM_LEFT, "https://example.invalid/");
                    system.Update(0.0f);
                    textBox =
                        std::make_unique<TextMessage>(LocalizedString(LocaleDatabase::Instance().FallbackLocale(),
                                                                      "Lines can cross rivers only with tunnels."),
                                                      nullptr, 0);
                    textBox->SetPosition(0.0f, h * 0.25f);
                    scene.OverlayStage().AddChild(textBox.get());
                    Advance(1.2f);
                    break;
                }
                }
                ok = stage.Capture(image, error);
                // Every label leaves its face before the fonts go.
                NotificationSystem::Instance().Clear();
                bubbles.clear();
                fingers.clear();
                textBox.reset();
                // The manager outlives this call too; tweens left in it would run on into the next
                // picture.
                TweenManager::Instance().StopAll();
            }
            scene.OverlayStage().RemoveAllChildren();
        }
    }
    // Reached on success and on a failed stage, font check or capture alike, once the stage is
    // gone.
    DisplayModes::Install(savedModes);
    Constants::CIRCLE_RESOLUTION = savedResolution;
    return ok;
}
