#pragma once
// The card of one city in the city carousel: one face per city variant (the city, and its alternate when it has
// one), of which it shows one. It follows the profile's game mode (a locked face says what unlocks it), grows its
// name while the pointer is over it, and clears the city's newly-unlocked mark once it has docked.

#include "content/GameMode.h"
#include "engine/TweenHandle.h"
#include "save/Profile.h"
#include "ui/CityScreenButton.h"

#include <memory>
#include <vector>

class CityButtonSkin;
class Theme;

class CityButton : public CityScreenButton, public IGameModeListener {
public:
    CityButton(const Theme* theme, const CityDefinition& city, ButtonContext* context);
    ~CityButton() override;
    // The card the panel adds for a city, its alternate as second face.
    static std::unique_ptr<CityScreenButton> Make(const Theme* theme, const CityDefinition& city,
                                                  ButtonContext* context);

    void AddAlternateCity(const Theme* theme, const CityDefinition& city);

    bool HasAlternate() const override { return skins.size() > 1; }
    bool IsAlternate() const override { return currentSkinIndex != 0; }
    const CityDefinition* City() const override;
    bool HasCity(const CityDefinition& city) const override;
    bool SelectCity(const CityDefinition& city) override;
    void SwitchCity() override;
    float TextScale() const { return textScale; }
    void SetTextScale(float value);
    const CityButtonSkin& Skin() const { return *skins[static_cast<std::size_t>(currentSkinIndex)]; }
    int SkinCount() const { return static_cast<int>(skins.size()); }

    void UpdateLockState(GameMode mode);
    void HandleProfileChanged() override;
    void HandleGameModeChanged(GameMode mode) override;
    void HandleThemeChanged(const Theme* theme) override;
    void HandleLocaleChanged(const Locale& locale) override;
    void HandleTransitionIn(GameMode mode) override;
    void HandleTransitionedIn() override;
    void HandleTransitionOut() override;
    void HandleOverChanged(bool value) override;
    bool IsEventSuppressed(UIEventType type) const override;
    void OnDocked() override;
    void OnDockCompleted() override;
    void OnFocusChanged(float focalScale, float progress) override;
    void Release() override;

    std::string ToString() const override;

private:
    std::vector<std::unique_ptr<CityButtonSkin>> skins;
    int currentSkinIndex = 0;
    float textScale = 1.0f;
    TweenHandle textTween;
};
