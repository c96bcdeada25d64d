#pragma once
// One saved game as a card of the resume carousel: the city's name, the game's mode and its score on a card of the
// city background colour. The card follows its distance from the carousel's focus as the city cards do: it grows
// and gains opacity as it nears the focus, its docking progress rises to 1 once it settles there and falls again
// with the distance when it leaves. A tap on it is the screen's.

#include "engine/TweenHandle.h"
#include "ui/CityScreenButton.h"

#include <memory>

class FInstancedGeoSprite;
class GameArchive;
class Label;
class Theme;

class ResumeCard : public CityScreenButton {
public:
    static const Vector2 Size;                   // units of the card's own space

    // `gameArchive` is the profile's; the profile may replace or delete it before the card is rebuilt, so the
    // screen asks the profile whether it still holds it before reading it.
    ResumeCard(const Theme* theme, const GameArchive& gameArchive, ButtonContext* context);
    ~ResumeCard() override;

    const GameArchive& GetGameArchive() const { return *archive; }
    // The saved game's city is an alternate city (its definition builds on another).
    bool IsAlternate() const override { return isAlternate; }

    void HandleThemeChanged(const Theme* newTheme) override;
    void HandleTransitionedIn() override;
    void HandleTransitionOut() override;
    std::string ToString() const override;

    Label& CityNameLabel() const { return *cityName; }
    Label& ModeLabel() const { return *modeValue; }
    Label* ScoreLabel() const { return scoreValue.get(); }

private:
    // Cards away from the focus stand back: smaller and fainter; the docked one a little larger.
    void OnFocusChanged(float focalScale, float progress) override;

    const GameArchive* archive;
    std::string cityId;
    bool isAlternate = false;
    std::unique_ptr<FInstancedGeoSprite> background;
    std::unique_ptr<Label> cityName;
    std::unique_ptr<Label> modeHeading;
    std::unique_ptr<Label> modeValue;
    std::unique_ptr<Label> scoreHeading;
    std::unique_ptr<Label> scoreValue; // none in sandbox games
};
