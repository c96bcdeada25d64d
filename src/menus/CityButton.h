#pragma once
// The card of one city in the city carousel: one face per city variant (the city, and its alternate when it has
// one), of which it shows one. It follows the profile's game mode (a locked face says what unlocks it), grows its
// name while the pointer is over it, and clears the city's newly-unlocked mark once it has docked. The resume
// carousel's card is the same card made for a saved game: one face with the game's city, mode and score, never
// locked, and deaf to the profile's game mode.

#include "content/GameMode.h"
#include "engine/TweenHandle.h"
#include "menus/CityButtonSkin.h"
#include "save/Profile.h"
#include "ui/CityScreenButton.h"

#include <memory>
#include <cstdint>
#include <vector>

class GameArchive;
class Theme;

class CityButton : public CityScreenButton, public IGameModeListener {
public:
    CityButton(const Theme* theme, const CityDefinition& city, ButtonContext* context,
               const CityButtonSkin::Layout& layout = CityButtonSkin::Layout::Current());
    // `gameArchive` is the profile's, which may replace or delete it before the card goes: the card reads it here
    // and afterwards keeps its id (GameArchiveId), by which its holder finds it again in the profile, and its
    // address, which is only safe to follow while the profile holds the record.
    CityButton(const Theme* theme, const GameArchive& gameArchive, ButtonContext* context,
               const CityButtonSkin::Layout& layout = CityButtonSkin::Layout::Current());
    ~CityButton() override;
    // The card the panel adds for a city, its alternate as second face.
    static std::unique_ptr<CityScreenButton> Make(const Theme* theme, const CityDefinition& city,
                                                  ButtonContext* context);
    // The card the panel adds for a saved game.
    static std::unique_ptr<CityScreenButton> MakeForSavedGame(const Theme* theme, const GameArchive& gameArchive,
                                                              ButtonContext* context);

    void AddAlternateCity(const Theme* theme, const CityDefinition& city);

    // The saved game the card was made for (see the constructor); null on a city's card.
    const GameArchive* GetGameArchive() const { return gameArchive; }
    // The saved game's GameArchive::InstanceId; 0 on a city's card.
    std::uint64_t GameArchiveId() const { return gameArchiveId; }
    bool HasAlternate() const override { return skins.size() > 1; }
    // The alternate face is shown, or the saved game is of an alternate city.
    bool IsAlternate() const override { return currentSkinIndex != 0 || isAlternate; }
    // Null only on a saved game's card whose city this device does not know.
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
    const CityButtonSkin::Layout* layout;
    std::vector<std::unique_ptr<CityButtonSkin>> skins;
    int currentSkinIndex = 0;
    const GameArchive* gameArchive = nullptr; // address only: see the constructor
    std::uint64_t gameArchiveId = 0;
    bool isAlternate = false;                 // a saved game of an alternate city
    float textScale = 1.0f;
    TweenHandle textTween;
};
