/*
 * Shows the score, optionally with a milestone, as a label that slides in from above the screen.
 * SetScore and SetMilestone both end in UpdateText, which rewrites the label and brings a hidden
 * full widget into view at the first score above zero. The condensed form has no icon, and neither
 * appears by itself nor sets its own horizontal place. Slides in either direction are tweens filed
 * under the address of slideKey, which is how they are found and stopped.
 */
#include "ingame/ScoreWidget.h"

#include "content/UIConstants.h"
#include "engine/TweenManager.h"
#include "framework/FInstancedGeoSprite.h"
#include "framework/Scene.h"
#include "framework/text/FontDatabase.h"
#include "geometry/GeoFactory.h"
#include "ingame/HudLayout.h"
#include "ingame/InGameLayout.h"
#include "simulation/DeviceClass.h"
#include "text/Locale.h"
#include "ui/Label.h"

namespace {

constexpr float OffscreenTranslation = 250.0f;
constexpr float OffscreenAbove = 43.0f;

} // namespace

ScoreWidget::ScoreWidget(const Theme* widgetTheme, bool condensed, float rightMargin, float deviceScale, int)
    : theme(widgetTheme), offsetX(condensed ? 0.0f : rightMargin), isCondensed(condensed) {
    const int detail = Scene::Current() ? Scene::Current()->MenuDetailPartitionId() : -1;
    Font* font = SimulationDevice::IsPhone() ? FontDatabase::HelveticaNeue22Bold : FontDatabase::HelveticaNeue18Bold;
    scoreLabel = std::make_unique<Label>(theme, LocalizedString(HudLayout::CurrentLocale(), "0"), font,
                                         UI::Constants::BLACK, TextJustification::DontBreak, -1.0f, detail, 0);
    scoreLabel->SetAlignToPixel(true);
    // The icon stays at the widget's origin, so the label moves left to make room; the condensed
    // form has none and needs no shift.
    scoreLabel->SetPosition(isCondensed ? 0.0f : (SimulationDevice::IsPhone() ? -45.0f : -26.0f), 0.0f);
    scoreLabel->SetScale(HudLayout::AspectDelta());
    scoreLabel->SetAnchor(1.0f, isCondensed ? 1.0f : 0.5f);
    AddChild(scoreLabel.get());
    if (!isCondensed) {
        scoreIcon = GeoFactory::Instance().GetPassenger(deviceScale * 37.0f, theme, detail, 0);
        if (scoreIcon) {
            scoreIcon->SetColor(UI::Constants::BLACK.GetColor(theme));
            AddChild(scoreIcon.get());
        }
    }
    Reset();
}

ScoreWidget::~ScoreWidget() {
    TweenManager::Instance().StopTweensOf(&slideKey);
    // The label and icon are members freed after this body, so they are detached while they still
    // exist.
    RemoveAllChildren();
}

void ScoreWidget::Reset() {
    TweenManager::Instance().StopTweensOf(&slideKey);
    SetIsVisible(false);
    if (!isCondensed) {
        SetPosition(InGameLayout::HalfScreen().x - offsetX, y());
    }
    // Zeroed before UpdateText, which would otherwise show the widget again for a positive score.
    score = 0;
    milestone = 0;
    UpdateText();
}

// Moves the widget to a height, replacing any slide under way, horizontal ones included. The
// setter reads x at each step, so a change of x made meanwhile is kept.
void ScoreWidget::SlideY(float to, float duration, bool backOut) {
    TweenManager::Instance().StopTweensOf(&slideKey);
    TweenConfig config;
    config.SetTarget(Watch(), &slideKey)
        .FloatProp([this] { return y(); }, [this](float v) { SetPosition(x(), v); }, to)
        .SetEaseType(backOut ? EaseType::BackOut : EaseType::SineIn);
    TweenManager::Instance().To(duration, std::move(config));
}

void ScoreWidget::Show(bool snap) {
    if (isVisible()) {
        return;
    }
    SetIsVisible(true);
    // The resting height, measured down from the top edge. A sliding entry starts 250 units above
    // it, and BackOut carries it slightly past before it settles.
    const float target = InGameLayout::HalfScreen().y - offsetY * HudLayout::AspectDelta();
    if (snap) {
        TweenManager::Instance().StopTweensOf(&slideKey);
        SetPosition(x(), target);
        return;
    }
    SetPosition(x(), target + OffscreenTranslation);
    SlideY(target, SlideInDuration, true);
}

void ScoreWidget::Hide() {
    if (!isVisible()) {
        return;
    }
    // With a half height of 400 the target is 800 + 43 = 843, well above the top edge at 400.
    // Visibility stays on after the slide.
    SlideY(InGameLayout::HalfScreen().y * 2.0f + OffscreenAbove, SlideOutDuration, false);
}

// Shows the widget and slides it sideways to its margin at the right edge. A vertical slide is not
// stopped: each tween writes one coordinate and reads the other afresh.
void ScoreWidget::SlideTo() {
    SetIsVisible(true);
    if (isCondensed) {
        return;
    }
    TweenConfig config;
    config.SetTarget(Watch(), &slideKey)
        .FloatProp([this] { return x(); }, [this](float v) { SetPosition(v, y()); },
                   InGameLayout::HalfScreen().x - offsetX)
        .SetEaseType(EaseType::BackOut);
    TweenManager::Instance().To(SlideInDuration, std::move(config));
}

void ScoreWidget::SetXPosition(float value) {
    if (!isCondensed) {
        // The value is a distance from the right edge: 60 with a half width of 500 gives x = 440.
        SetPosition(InGameLayout::HalfScreen().x - value, y());
    }
}

// Unlike SetXPosition, takes x as it is, applies to the condensed form too and also moves the
// label within the widget.
void ScoreWidget::OverridePosition(float value, float labelX) {
    SetPosition(value, y());
    scoreLabel->SetPosition(labelX, scoreLabel->y());
}

void ScoreWidget::HandleThemeChanged(const Theme* newTheme) {
    theme = newTheme;
    scoreLabel->HandleThemeChanged(newTheme);
    if (scoreIcon) {
        scoreIcon->SetColor(UI::Constants::BLACK.GetColor(theme));
    }
}

void ScoreWidget::SetScore(int value) {
    score = value;
    UpdateText();
}

void ScoreWidget::SetMilestone(int value) {
    milestone = value;
    UpdateText();
}

void ScoreWidget::UpdateText() {
    // Shown before the text is set; the condensed form is left to its owner.
    if (!isVisible() && !isCondensed && score > 0) {
        Show(false);
    }
    const std::shared_ptr<const Locale> locale = HudLayout::CurrentLocale();
    std::string text = locale ? locale->FormatNumber(score) : std::to_string(score);
    // A score of 40 with a milestone of 100 reads "40 / 100"; zero or less leaves the milestone
    // out. Its digit grouping is fixed, while the score follows the current locale when there is
    // one.
    if (milestone > 0) {
        text += " / ";
        text += Locale::FormatNumber(milestone, DigitGrouping::COMMA_THOUSANDS);
    }
    HudLayout::SetNumberText(*scoreLabel, text);
}
