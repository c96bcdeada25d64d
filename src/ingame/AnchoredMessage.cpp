/*
 * Draws a text bubble whose capsule is regenerated as geometry when its radius or length changes.
 * Show tweens the radius, then the length, then the label's alpha; Hide undoes them in the
 * opposite order and then lets go of the container and the anchor. The radius and length fields
 * hold what is drawn now and the desired ones are the targets, so an interrupted animation goes on
 * from where it stands. Tweens are registered under the bubble or under its label, so both targets
 * must be stopped before a new animation starts.
 */
#include "ingame/AnchoredMessage.h"

#include "base/BuildFlags.h"
#include "content/UIConstants.h"
#include "engine/TweenManager.h"
#include "framework/Corvane.h"
#include "framework/FGeo.h"
#include "framework/FGeoSprite.h"
#include "framework/FPath.h"
#include "framework/FScreen.h"
#include "framework/Scene.h"
#include "framework/text/FontDatabase.h"
#include "math/Direction.h"
#include "music/AudioEvent.h"
#include "music/AudioSystem.h"
#include "simulation/DeviceClass.h"
#include "ui/Label.h"

#include <numbers>

namespace {

constexpr float Pi = std::numbers::pi_v<float>;

// Directions within one step of west read their text turned over, so that it stays upright.
bool IsNearWest(CardinalDirection d) {
    return d == CardinalDirection::SOUTHWEST || d == CardinalDirection::WEST || d == CardinalDirection::NORTHWEST;
}

int PartitionOr(int (Scene::*id)() const) {
    Scene* scene = Scene::Current();
    return scene ? (scene->*id)() : 0;
}

} // namespace

Font* AnchoredMessage::MessageFontPhone() {
    return FontDatabase::Helvetica28;
}
Font* AnchoredMessage::MessageFontTablet() {
    return FontDatabase::Helvetica22;
}
Font* AnchoredMessage::MessageFontDefault() {
    return FontDatabase::Helvetica18;
}
Font* AnchoredMessage::MessageFontBig() {
    return FontDatabase::Helvetica22;
}

AnchoredMessage::AnchoredMessage(StringKey key, CardinalDirection textDirection, float capRadius,
                                 const Theme* bubbleTheme, int drawLayer, bool hollow, bool noMargin, bool lineBreak)
    : stringKey(std::move(key)), theme(bubbleTheme), textColor(UI::Constants::WHITE.GetColor(bubbleTheme)),
      direction(textDirection), layer(drawLayer), isHollow(hollow),
      noAnchorMargin(noMargin), shouldLineBreak(lineBreak) {
    background = std::make_unique<FGeoSprite>(BuildCapsule(0.0f, 0.0f, direction, isHollow),
                                              PartitionOr(&Scene::MenuGeoPartitionId), layer);
    AddChild(background.get());
    ConfigureLabel(nullptr);
    desiredRadius = capRadius;
    HandleThemeChanged(theme);
}

// Tweens go first, since their callbacks use this object. The anchor hears of the hide only if the
// bubble was still visible, and the children are detached before their unique_ptrs destroy them.
AnchoredMessage::~AnchoredMessage() {
    StopTweens();
    if (Anchor() != nullptr && visible) {
        anchor->OnMessageHide();
    }
    RemoveAllChildren();
}

void AnchoredMessage::StopTweens() {
    TweenManager::Instance().StopTweensOf(this);
    if (label) {
        TweenManager::Instance().StopTweensOf(label.get());
    }
}

// Builds the label anew for the current direction and derives desiredLength from its measured
// width; a null font means the platform's choice. A label on show is replaced with its alpha kept,
// otherwise the new one starts at alpha 0 and stays out of the children until Show adds it.
void AnchoredMessage::ConfigureLabel(Font* font) {
    if (font == nullptr) {
        if (!BuildFlags::IsMobile) {
            font = FontDatabase::UseBigFonts() ? MessageFontBig() : MessageFontDefault();
        } else {
            font = SimulationDevice::IsPhone() ? MessageFontPhone() : MessageFontTablet();
        }
    }
    const float screenWidth = Corvane::screen ? Corvane::screen->width : 0.0f;
    const float wrap = shouldLineBreak ? screenWidth * (BuildFlags::IsMobile ? 0.3f : 0.2f) : -1.0f;
    const bool wasShown = labelShown;
    if (label) {
        TweenManager::Instance().StopTweensOf(label.get());
        RemoveChild(label.get());
    }
    label = std::make_unique<Label>(theme, stringKey, font, UI::Constants::WHITE, TextJustification::Center, wrap,
                                    PartitionOr(&Scene::MenuDetailPartitionId), layer);
    // Text taller than the disc's diameter is set again in the default font: with a desiredRadius
    // of 36 the limit is 72.
    if (label->textRect().height > 2.0f * desiredRadius && font != MessageFontDefault()) {
        label =
            std::make_unique<Label>(theme, stringKey, MessageFontDefault(), UI::Constants::WHITE,
                                    TextJustification::Center, wrap, PartitionOr(&Scene::MenuDetailPartitionId), layer);
    }
    label->SetTextColor(CircadianColor{textColor, textColor});
    label->SetAlignToPixel(true);
    // The text starts half a radius beyond the disc's rim, 54 from the centre for a radius of 36,
    // or at the centre itself with noAnchorMargin.
    label->SetPosition(noAnchorMargin ? Vector2() : Direction::ToVector(direction) * (desiredRadius * 1.5f));
    float rotation = Direction::ToDegrees(direction);
    // Turned by 180 degrees, the text would run back through the anchor point, so here it is held
    // by its right end and still extends outwards.
    if (IsNearWest(direction)) {
        rotation += 180.0f;
        label->SetAnchor(1.0f, 0.5f);
    } else {
        label->SetAnchor(0.0f, 0.5f);
    }
    label->SetRotation(rotation);
    labelAlpha = wasShown ? labelAlpha : 0;
    label->SetAlpha(labelAlpha);
    if (wasShown) {
        AddChild(label.get());
    }
    // A text 100 wide with a radius of 36 gives 100 + 20 + 36 = 156, or 120 with noAnchorMargin.
    // This is the distance between the centres of the two round ends, not the full extent.
    desiredLength = label->textRect().width + 2.0f * MARGIN + (noAnchorMargin ? 0.0f : desiredRadius);
}

Color32 AnchoredMessage::BubbleColor() const {
    return background->color();
}

void AnchoredMessage::ReduceFontSize() {
    ConfigureLabel(MessageFontDefault());
}

Vector2 AnchoredMessage::IconPosition() const {
    return Direction::ToVector(direction) * desiredLength;
}

const std::string& AnchoredMessage::Text() const {
    return label->GetText();
}

// Makes the shape from half circles of radius r around the origin and, when l exceeds r, a far cap
// at distance l in direction d. Disc, body and fringes are gathered in one FGeo, which is built
// only after the last piece is in.
std::shared_ptr<FGeo> AnchoredMessage::BuildCapsule(float r, float l, CardinalDirection d, bool hollow) {
    const Vector2 v = Direction::ToVector(d);
    // Two of the eight direction steps are a quarter turn, so the arcs begin at the capsule's
    // side, and front and back together close the circle.
    const float a = Direction::ToRadians(Direction::Rotate(d, -2));
    const std::vector<Vector2> front = FPath::GenerateArc(Vector2(), r, a, -Pi, false, 1.0f);
    const std::vector<Vector2> back = FPath::GenerateArc(Vector2(), r, a + Pi, -Pi, false, 1.0f);
    std::vector<Vector2> inner;
    if (hollow) {
        inner = FPath::GenerateArc(Vector2(), r * HollowFraction, a, -2.0f * Pi, false, 1.0f);
    }

    FPath disc(true);
    disc.AddPoints(inner);
    disc.AddPoints(front);
    disc.AddPoints(back);
    std::shared_ptr<FGeo> geo =
        disc.Fill(hollow ? FFillType::HalfColumn : FFillType::TriangleFanMidpoint, std::nullopt, false);
    std::vector<Vector2> far;
    // Until the length passes the radius there is no body, so the first step of Show, with the
    // length still 0, draws a plain disc.
    if (r < l) {
        far = FPath::GenerateArc(v * l, r, a, -Pi, false, 1.0f);
        FPath body(true);
        body.AddPoints(far);
        // The front arc is walked backwards so that the body ends along the disc's rim instead of
        // covering it, which keeps the hole of a hollow bubble open.
        body.AddPoints(std::vector<Vector2>(front.rbegin(), front.rend()));
        if (std::shared_ptr<FGeo> bodyGeo = body.Fill(FFillType::Concave, std::nullopt, false)) {
            geo->AddGeo(*bodyGeo);
        }
    }
    // The silhouette is the back half plus the outermost cap, so no fringe runs along the seam
    // between disc and body.
    std::vector<Vector2> outline = back;
    outline.insert(outline.end(), r < l ? far.begin() : front.begin(), r < l ? far.end() : front.end());
    if (r > 0.0f) {
        geo->AddAlphaFringe(outline.data(), static_cast<int>(outline.size()), true, false);
        if (hollow) {
            std::vector<Vector2> hole(inner.rbegin(), inner.rend());
            geo->AddAlphaFringe(hole.data(), static_cast<int>(hole.size()), true, false);
        }
    }
    geo->Build();
    return geo;
}

// Size and direction are baked into the geometry, so a change needs a new sprite. The old one's
// colour is carried over, and the new one goes in as first child to stay ahead of the label in
// child order.
void AnchoredMessage::RebuildBackground() {
    std::shared_ptr<FGeo> geo = BuildCapsule(radius, length, direction, isHollow);
    Color32 color = background->color();
    RemoveChild(background.get());
    background = std::make_unique<FGeoSprite>(geo, PartitionOr(&Scene::MenuGeoPartitionId), layer);
    background->SetColor(color);
    AddChildAtStart(background.get());
}

void AnchoredMessage::SetRadius(float value) {
    if (value != radius) {
        radius = value;
        RebuildBackground();
    }
}

void AnchoredMessage::SetLength(float value) {
    if (value != length) {
        length = value;
        RebuildBackground();
    }
}

// Sets both sizes directly and rebuilds once, where SetRadius and SetLength would rebuild twice.
// At 1.2 a radius of 36 becomes 43.2.
void AnchoredMessage::SetBounceAmount(float value) {
    bounceAmount = value;
    radius = desiredRadius * value;
    length = desiredLength * value;
    label->SetScale(value);
    RebuildBackground();
}

// May interrupt a running Hide: visible is already false then, so the call goes through and grows
// the bubble from its current size. Stopping the tweens also drops the pending completion, so the
// bubble keeps its container.
void AnchoredMessage::Show(Vector2 position, CardinalDirection newDirection, bool isInteractingWithHUD) {
    if (!enabled) {
        Hide(0.0f);
        return;
    }
    if (visible) {
        return;
    }
    if (newDirection != CardinalDirection::NONE) {
        direction = newDirection;
        ConfigureLabel(nullptr);
    }
    // An animated Hide ends by fading the whole bubble to 0, so a reused one needs its alpha back.
    SetAlpha(255);
    TweenManager& tweens = TweenManager::Instance();
    StopTweens();
    auto grow = [](float from, float to) { return to >= from ? EaseType::ElasticOut : EaseType::BackIn; };
    tweens.To(ShowStepDuration,
              TweenConfig()
                  .SetTarget(Watch(), this)
                  .FloatProp([this] { return radius; }, [this](float x) { SetRadius(x); }, desiredRadius)
                  .SetEaseType(grow(radius, desiredRadius)));
    // Waits for the radius step and ends at 1.3 s, where the label joins the children just as its
    // own fade-in is due to begin.
    tweens.To(ShowStepDuration,
              TweenConfig()
                  .SetTarget(Watch(), this)
                  .FloatProp([this] { return length; }, [this](float x) { SetLength(x); }, desiredLength)
                  .SetDelay(ShowStepDuration)
                  .SetEaseType(grow(length, desiredLength))
                  .OnComplete([this] {
                      if (!labelShown) {
                          labelShown = true;
                          AddChild(label.get());
                      }
                  }));
    Label* text = label.get();
    tweens.To(ShowStepDuration, TweenConfig()
                                    .SetTarget(text->Watch(), text)
                                    .FloatProp([this] { return static_cast<float>(labelAlpha); },
                                               [this](float x) {
                                                   labelAlpha = static_cast<int>(x + 0.5f);
                                                   label->SetAlpha(labelAlpha);
                                               },
                                               255.0f)
                                    .SetDelay(2.0f * ShowStepDuration));
    // A HUD position is only remembered here; Update converts and applies it.
    if (isInteractingWithHUD) {
        updatePosition = true;
        unscaledPosition = position;
    } else {
        updatePosition = false;
        SetPosition(position);
    }
    AudioSystem& hub = AudioSystem::Active();
    hub.ScheduleEvent(AudioEvent::CreateEvent(hub.DspTime(), AudioEventType::TextMessageShown, 0.5f, 1.0f, -1.0f));
    visible = true;
    if (Anchor() != nullptr) {
        anchor->OnMessageShow();
    }
}

// The anchor is cleared before it is told, so a callback that looks at this bubble finds it
// already detached.
void AnchoredMessage::LeaveContainer() {
    RemoveFromContainer();
    IMessageAnchor* old = Anchor();
    anchor = nullptr;
    anchorWatch = LifeWatch();
    if (old != nullptr) {
        old->OnMessageHide();
    }
}

// Visible turns false at the start although the drawing goes on, so a second Hide returns at once
// and a new Show can take over. In the animated path a given callback takes over the job of
// detaching the bubble.
void AnchoredMessage::Hide(float duration, std::function<void()> onComplete) {
    if (!visible) {
        return;
    }
    visible = false;
    StopTweens();
    if (duration <= 0.0f) {
        radius = 0.0f;
        length = 0.0f;
        RebuildBackground();
        if (labelShown) {
            labelShown = false;
            RemoveChild(label.get());
        }
        LeaveContainer();
        return;
    }
    TweenManager& tweens = TweenManager::Instance();
    Label* text = label.get();
    tweens.To(duration, TweenConfig()
                            .SetTarget(text->Watch(), text)
                            .FloatProp([this] { return static_cast<float>(labelAlpha); },
                                       [this](float x) {
                                           labelAlpha = static_cast<int>(x + 0.5f);
                                           label->SetAlpha(labelAlpha);
                                       },
                                       0.0f)
                            .OnComplete([this] {
                                if (labelShown) {
                                    labelShown = false;
                                    RemoveChild(label.get());
                                }
                            }));
    tweens.To(duration, TweenConfig()
                            .SetTarget(Watch(), this)
                            .FloatProp([this] { return length; }, [this](float x) { SetLength(x); }, 0.0f)
                            .SetDelay(duration)
                            .SetEaseType(EaseType::BackIn));
    tweens.To(duration, TweenConfig()
                            .SetTarget(Watch(), this)
                            .FloatProp([this] { return radius; }, [this](float x) { SetRadius(x); }, 0.0f)
                            .SetDelay(2.0f * duration)
                            .SetEaseType(EaseType::BackIn)
                            .OnComplete([this, done = std::move(onComplete)] {
                                if (done) {
                                    done();
                                } else {
                                    LeaveContainer();
                                }
                            }));
    // Fades the remains just before the disc is gone: with a duration of 0.45 this runs from 1.25
    // s to 1.30 s, and the disc's shrinking ends at 1.35 s.
    tweens.To(0.05f, TweenConfig()
                         .SetTarget(Watch(), this)
                         .FloatProp([this] { return static_cast<float>(alpha()); },
                                    [this](float x) { SetAlpha(static_cast<int>(x + 0.5f)); }, 0.0f)
                         .SetDelay(3.0f * duration - 0.1f));
}

void AnchoredMessage::Disable() {
    enabled = false;
    Hide(0.45f);
}

// Bounces only a fully grown bubble: a hidden one has length 0, and during a bounce bounceAmount
// differs from 1. The return to 1 is delayed by 0.25 s so that it starts when the growth ends.
void AnchoredMessage::Pulse() {
    if (bounceAmount != 1.0f || length != desiredLength) {
        return;
    }
    StopTweens();
    TweenManager& tweens = TweenManager::Instance();
    tweens.To(0.25f, TweenConfig()
                         .SetTarget(Watch(), this)
                         .FloatProp([this] { return bounceAmount; }, [this](float x) { SetBounceAmount(x); }, 1.2f)
                         .SetEaseType(EaseType::BackOut));
    tweens.To(0.5f, TweenConfig()
                        .SetTarget(Watch(), this)
                        .FloatProp([this] { return bounceAmount; }, [this](float x) { SetBounceAmount(x); }, 1.0f)
                        .SetDelay(0.25f)
                        .SetEaseType(EaseType::ElasticOut));
}

void AnchoredMessage::Release() {
    LeaveContainer();
}

void AnchoredMessage::HideAndRelease() {
    Hide(0.45f, [this] { Release(); });
}

void AnchoredMessage::Update(const std::function<Vector2(Vector2)>& screenToLocal) {
    if (container() != nullptr && updatePosition && screenToLocal) {
        SetPosition(screenToLocal(unscaledPosition));
    }
}

// Keeps the notices paired when the anchor changes during display: the old one hears the hide
// before the new one hears the show. Null leaves an empty watch, so Anchor() then gives null.
void AnchoredMessage::SetAnchor(IMessageAnchor* value) {
    if (value == Anchor()) {
        return;
    }
    if (visible && Anchor() != nullptr) {
        anchor->OnMessageHide();
    }
    anchor = value;
    anchorWatch = value ? value->AnchorWatch() : LifeWatch();
    if (visible && anchor != nullptr) {
        anchor->OnMessageShow();
    }
}

void AnchoredMessage::HandleThemeChanged(const Theme* newTheme) {
    theme = newTheme;
    textColor = UI::Constants::WHITE.GetColor(theme);
    label->HandleThemeChanged(theme);
    label->SetTextColor(CircadianColor{textColor, textColor});
    background->SetColor(UI::Constants::TIP_BACKGROUND_GREY.GetColor(theme));
}
