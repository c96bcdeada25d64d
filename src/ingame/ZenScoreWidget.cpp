/*
 * Shows a score as text and, unless condensed, as a disc that fills between two milestones. Update
 * is the driver: it writes the label, rebuilds the arc when the filled share changes and calls
 * Show once the score is above 0. Show, Hide and SlideY move the widget vertically under one tween
 * key, slideKey, so at most one slide is in charge of y. Reset hides the widget and forgets the
 * last share, ready for another game.
 */
#include "ingame/ZenScoreWidget.h"

#include "content/Theme.h"
#include "content/UIConstants.h"
#include "engine/TweenManager.h"
#include "framework/FGeo.h"
#include "framework/FGeoSprite.h"
#include "framework/FInstancedGeoSprite.h"
#include "framework/FPath.h"
#include "framework/Scene.h"
#include "framework/text/FontDatabase.h"
#include "geometry/GeoFactory.h"
#include "ingame/ClockWidget.h"
#include "ingame/HudLayout.h"
#include "ingame/InGameLayout.h"
#include "simulation/DeviceClass.h"
#include "ui/Label.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Distance above the resting place at which the slide in begins.
constexpr float OffscreenTranslation = 250.0f;
constexpr float OffscreenAbove = 43.0f;

// Takes the partition getter as a member pointer so the test for a current scene sits in one
// place; -1 when there is none.
int Partition(int (Scene::*id)() const) {
    return Scene::Current() ? (Scene::Current()->*id)() : -1;
}

Color32 GreyOf(const Theme* theme) {
    return theme ? theme->UiGreyColor().GetColor(theme) : UI::Constants::BLACK.GetColor(theme);
}

} // namespace

ZenScoreWidget::ZenScoreWidget(const Theme* widgetTheme, bool condensed, float rightMargin, float deviceScale)
    : theme(widgetTheme), innerRadius(ClockWidget::CLOCK_RADIUS * deviceScale - 3.0f), outerRadius(innerRadius + 3.0f),
      isCondensed(condensed) {
    Font* font = SimulationDevice::IsPhone() ? FontDatabase::HelveticaNeue22Bold : FontDatabase::HelveticaNeue18Bold;
    scoreLabel =
        std::make_unique<Label>(theme, LocalizedString(HudLayout::CurrentLocale(), ""), font, UI::Constants::BLACK,
                                TextJustification::DontBreak, -1.0f, Partition(&Scene::MenuDetailPartitionId), 0);
    scoreLabel->SetAlignToPixel(true);
    scoreLabel->SetPosition(-8.0f - outerRadius, isCondensed ? 0.0f : 2.0f);
    scoreLabel->SetScale(HudLayout::AspectDelta());
    scoreLabel->SetAnchor(1.0f, isCondensed ? 1.0f : 0.6f);
    AddChild(scoreLabel.get());
    AddChild(&scoreContainer);
    if (!isCondensed) {
        backgroundSprite = std::make_unique<FInstancedGeoSprite>(GeoFactory::Instance().UnitCircle(),
                                                                 Partition(&Scene::StaticMenuGeoPartitionId), 0);
        backgroundSprite->SetScale(outerRadius);
        scoreContainer.AddChild(backgroundSprite.get());
    }
    // The taller of disc and label decides how far the centre sits below the screen's top edge;
    // the condensed layout replaces this offset below.
    height = std::max(2.0f * outerRadius, scoreLabel->textRect().height);
    offsetY = height * 0.5f + 19.0f;
    SetPosition(InGameLayout::HalfScreen().x - (rightMargin + 20.0f), y());
    if (isCondensed) {
        offsetY = HudLayout::SideOffset();
        scoreContainer.SetPosition(-125.0f, 0.0f);
    }
    SetIsVisible(false);
    HandleThemeChanged(theme);
}

ZenScoreWidget::~ZenScoreWidget() {
    TweenManager::Instance().StopTweensOf(&slideKey);
    // The child sprites and label are members, destroyed before the FContainer base, so they are
    // unlinked while both sides still exist.
    scoreContainer.RemoveAllChildren();
    RemoveAllChildren();
}

// Both milestones are lowered by one before the share is taken. With score 30, milestone 51 and
// last milestone 11, m is 50 and l is 10, giving (30 - 10) / 40 = 0.5. A milestone that is not
// beyond the last one counts as full, which also keeps the divisor above zero.
float ZenScoreWidget::CompletionFor(float score, int milestone, int lastMilestone) {
    if (milestone < 1) {
        return 1.0f;
    }
    const float m = static_cast<float>(milestone - 1);
    const float l = lastMilestone < 1 ? 0.0f : static_cast<float>(lastMilestone - 1);
    if (m <= l) {
        return 1.0f;
    }
    return std::clamp((score - l) / (m - l), 0.0f, 1.0f);
}

void ZenScoreWidget::Update(float score, int milestone, int lastMilestone) {
    // Rounds up, so 12.1 reads as 13 and any score above 0 shows at least 1.
    const long rounded = std::lround(std::ceil(score));
    std::string text = std::to_string(rounded);
    if (isCondensed) {
        if (milestone > 0) {
            text += " / " + std::to_string(milestone);
        }
    } else {
        const float c = CompletionFor(score, milestone, lastMilestone);
        // The geometry is rebuilt only when the share moves. The stored -1 lies outside the 0 to 1
        // range, so the first update after construction or Reset gets past this test.
        if (c != scoreCompletion) {
            scoreCompletion = c;
            BuildArc(c);
        }
    }
    if (text != scoreLabel->GetText()) {
        HudLayout::SetNumberText(*scoreLabel, text);
    }
    if (score > 0.0f && !isVisible()) {
        Show(false);
    }
}

void ZenScoreWidget::BuildArc(float completion) {
    if (scoreSprite) {
        scoreContainer.RemoveChild(scoreSprite.get());
        scoreSprite.reset();
    }
    // An empty disc has no arc sprite at all, so scoreSprite may be null at any time.
    if (completion <= 0.0f) {
        return;
    }
    FPath path(false);
    path.AddPoint(Vector2());
    // Starts at the top and sweeps clockwise: a completion of 0.25 turns by minus a quarter circle
    // and ends at the right. The point added before it makes the shape a wedge from the centre.
    path.AddArc(Vector2(), innerRadius, std::numbers::pi_v<float> * 0.5f,
                -2.0f * std::numbers::pi_v<float> * completion, false, 1.0f);
    std::shared_ptr<FGeo> geo = path.Fill(FFillType::TriangleFanMidpoint, std::nullopt, true);
    if (!geo) {
        return;
    }
    geo->Build();
    scoreSprite = std::make_unique<FGeoSprite>(geo, Partition(&Scene::MenuDetailPartitionId), 0);
    scoreSprite->SetColor(GreyOf(theme));
    scoreContainer.AddChild(scoreSprite.get());
}

void ZenScoreWidget::Reset() {
    TweenManager::Instance().StopTweensOf(&slideKey);
    SetIsVisible(false);
    scoreCompletion = -1.0f;
}

void ZenScoreWidget::SlideY(float to, float duration, bool backOut) {
    TweenManager::Instance().StopTweensOf(&slideKey);
    TweenConfig config;
    config.SetTarget(Watch(), &slideKey)
        .FloatProp([this] { return y(); }, [this](float v) { SetPosition(x(), v); }, to)
        .SetEaseType(backOut ? EaseType::BackOut : EaseType::SineIn);
    TweenManager::Instance().To(duration, std::move(config));
}

void ZenScoreWidget::Show(bool snap) {
    if (isVisible()) {
        return;
    }
    SetIsVisible(true);
    const float target = InGameLayout::HalfScreen().y - offsetY;
    if (snap) {
        TweenManager::Instance().StopTweensOf(&slideKey);
        SetPosition(x(), target);
        return;
    }
    // Placed above the target first, so the widget drops into view; BackOut carries it slightly
    // past the target before it settles.
    SetPosition(x(), target + OffscreenTranslation);
    SlideY(target, SlideInDuration, true);
}

// Only moves the widget off the top; it stays visible, so Show does nothing until Reset has run.
void ZenScoreWidget::Hide() {
    if (isVisible()) {
        SlideY(InGameLayout::HalfScreen().y * 2.0f + OffscreenAbove, SlideOutDuration, false);
    }
}

void ZenScoreWidget::OverridePosition(float value, float labelX) {
    SetPosition(value, y());
    scoreLabel->SetPosition(labelX, scoreLabel->y());
}

void ZenScoreWidget::HandleThemeChanged(const Theme* newTheme) {
    theme = newTheme;
    scoreLabel->HandleThemeChanged(newTheme);
    if (backgroundSprite) {
        backgroundSprite->SetColor(UI::Constants::BLACK.GetColor(theme));
    }
    if (scoreSprite) {
        scoreSprite->SetColor(GreyOf(theme));
    }
}
