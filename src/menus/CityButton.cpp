/*
 * Holds a list of faces and keeps just one of them, the one at currentSkinIndex, attached as a
 * child. Mode, theme, locale, transition and focus events go to the whole list, so a face that is
 * not shown is already up to date when SelectCity swaps it in. Changes of lock state, text scale
 * or shown face end in UpdateFocus, and OnFocusChanged passes the resulting scales and docking
 * progress on to the faces. Hovering runs a tween on textScale, which must be stopped before the
 * card is released.
 */
#include "menus/CityButton.h"

#include "base/Format.h"
#include "content/CityDatabase.h"
#include "content/CityDefinition.h"
#include "engine/PropertyTween.h"
#include "engine/TweenChain.h"
#include "engine/TweenManager.h"
#include "save/CityArchive.h"
#include "save/GameArchive.h"

// The layout is kept by address, so it must outlive the card; the default is a function-local
// static and does.
CityButton::CityButton(const Theme* theme, const CityDefinition& city, ButtonContext* context,
                       const CityButtonSkin::Layout& skinLayout)
    : CityScreenButton(context), layout(&skinLayout) {
    skins.push_back(std::make_unique<CityButtonSkin>(theme, city, false, 1, *layout));
    AddChild(skins.front().get());
    Profile::Instance().AddGameModeListener(*this); // held weakly: a card that goes is forgotten
    // A new face has its padlock, lock text, preview and new mark built but not attached; this
    // pass attaches those the current mode calls for.
    UpdateLockState(Profile::Instance().GetGameMode());
}

// No listener is registered here, which is why later changes of the profile's mode do not reach
// this card.
CityButton::CityButton(const Theme* theme, const GameArchive& archive, ButtonContext* context,
                       const CityButtonSkin::Layout& skinLayout)
    : CityScreenButton(context), layout(&skinLayout), gameArchive(&archive), gameArchiveId(archive.InstanceId()) {
    const CityArchive* cityArchive = archive.City();
    const CityDefinition* city = cityArchive ? CityDatabase::Instance().Item(cityArchive->DefinitionId()) : nullptr;
    // currentSkinIndex stays 0 on this card, so this flag is what makes IsAlternate() true for a
    // saved alternate city.
    isAlternate = city && city->BaseCityId() && !city->BaseCityId()->empty();
    skins.push_back(std::make_unique<CityButtonSkin>(theme, archive, isAlternate, *layout));
    AddChild(skins.front().get());
    // The face ignores the mode and stays unlocked, but the call is still needed: it attaches the
    // preview.
    UpdateLockState(archive.Mode());
}

CityButton::~CityButton() {
    Release();
}

// The tween's setter calls back into this card, so it is stopped before the base lets go. The
// destructor calls this too, so it can run a second time.
void CityButton::Release() {
    textTween.Stop();
    CityScreenButton::Release();
}

std::unique_ptr<CityScreenButton> CityButton::Make(const Theme* theme, const CityDefinition& city,
                                                   ButtonContext* context) {
    auto card = std::make_unique<CityButton>(theme, city, context);
    if (const CityDefinition* alternate = city.AlternateCity()) {
        card->AddAlternateCity(theme, *alternate);
    }
    return card;
}

std::unique_ptr<CityScreenButton> CityButton::MakeForSavedGame(const Theme* theme, const GameArchive& gameArchive,
                                                               ButtonContext* context) {
    return std::make_unique<CityButton>(theme, gameArchive, context);
}

// The new face is not attached here; SelectCity does that. Its lock state is set now because the
// constructor's pass ran before it existed.
void CityButton::AddAlternateCity(const Theme* theme, const CityDefinition& city) {
    skins.push_back(std::make_unique<CityButtonSkin>(theme, city, true, 1, *layout));
    skins.back()->UpdateLockState(Profile::Instance().GetGameMode());
}

const CityDefinition* CityButton::City() const {
    return Skin().City();
}

// Cities are compared by address, not by id, so a copy of a definition does not match.
bool CityButton::HasCity(const CityDefinition& city) const {
    for (const auto& skin : skins) {
        if (skin->City() == &city) {
            return true;
        }
    }
    return false;
}

// Returns true also when the city is already shown, and false, changing nothing, when no face has
// it.
bool CityButton::SelectCity(const CityDefinition& city) {
    for (std::size_t i = 0; i < skins.size(); ++i) {
        if (skins[i]->City() != &city) {
            continue;
        }
        if (static_cast<int>(i) != currentSkinIndex) {
            // The old face is found through currentSkinIndex, so it must be removed before the
            // index moves on.
            RemoveChild(skins[static_cast<std::size_t>(currentSkinIndex)].get());
            currentSkinIndex = static_cast<int>(i);
            AddChild(skins[i].get());
            UpdateFocus();
        }
        return true;
    }
    return false;
}

void CityButton::SwitchCity() {
    if (HasAlternate()) {
        // 1 - index turns 0 into 1 and 1 into 0, which holds for exactly two faces.
        SelectCity(*skins[static_cast<std::size_t>(1 - currentSkinIndex)]->City());
    }
}

void CityButton::SetTextScale(float value) {
    textScale = value;
    UpdateFocus();
}

void CityButton::UpdateLockState(GameMode mode) {
    for (auto& skin : skins) {
        skin->UpdateLockState(mode);
    }
    UpdateFocus();
}

void CityButton::HandleProfileChanged() {
    UpdateLockState(Profile::Instance().GetGameMode());
}

void CityButton::HandleGameModeChanged(GameMode mode) {
    UpdateLockState(mode);
}

void CityButton::HandleTransitionIn(GameMode mode) {
    UpdateLockState(mode);
}

void CityButton::HandleThemeChanged(const Theme* theme) {
    for (auto& skin : skins) {
        skin->HandleThemeChanged(theme);
    }
    CityScreenButton::HandleThemeChanged(theme);
}

void CityButton::HandleLocaleChanged(const Locale& locale) {
    for (auto& skin : skins) {
        skin->HandleLocaleChanged(locale);
    }
}

void CityButton::HandleTransitionedIn() {
    for (auto& skin : skins) {
        skin->HandleTransitionedIn();
    }
}

void CityButton::HandleTransitionOut() {
    for (auto& skin : skins) {
        skin->HandleTransitionOut();
    }
}

void CityButton::HandleOverChanged(bool value) {
    if (!IsEnabled()) {
        return;
    }
    // A running tween would go on writing the same textScale, so it is stopped before a new one
    // starts.
    textTween.Stop();
    auto step = [this](float to, EaseType ease) {
        TweenConfig config;
        config.SetTarget(Watch(), this)
            .FloatProp([this] { return textScale; }, [this](float v) { SetTextScale(v); }, to)
            .SetEaseType(ease);
        return config;
    };
    if (value) {
        auto chain = std::make_shared<TweenChain>();
        chain->Append(0.1f, step(1.05f, EaseType::QuadIn));
        chain->Append(0.333f, step(1.05f, EaseType::QuadOut));
        textTween = TweenManager::Instance().Add(chain);
    } else {
        textTween =
            TweenManager::Instance().Add(std::make_shared<PropertyTween>(0.1f, step(1.0f, EaseType::QuadInOut)));
    }
}

bool CityButton::IsEventSuppressed(UIEventType type) const {
    return type == UIEventType::MouseOver && IsSelected();
}

void CityButton::OnDocked() {
    if (const CityDefinition* city = City()) {
        // The mark is kept per mode, and the one cleared is that of the profile's current mode,
        // also on a saved game's card.
        Profile::Instance().GetCityProfile(city->Id()).SetNewlyUnlocked(Profile::Instance().GetGameMode(), false);
    }
}

void CityButton::OnDockCompleted() {
    skins[static_cast<std::size_t>(currentSkinIndex)]->OnDockTweenComplete();
}

void CityButton::OnFocusChanged(float focalScale, float progress) {
    for (auto& skin : skins) {
        skin->UpdateFocus(textScale, AlphaScale(), focalScale, progress);
    }
}

std::string CityButton::ToString() const {
    return Veldra::Format("[UI.CityButton: City={0}]", {Skin().CityId()});
}
