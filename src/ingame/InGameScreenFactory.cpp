/*
 * Makes a game's screens by slot and wraps each in an adapter, so that the game works through
 * IGameScreen and needs no interface class. A table of makers is filled with defaults at
 * construction, and SetMaker can replace an entry before CreateScreen runs it and wraps the
 * result. ScreenOf undoes the wrapping; the adapter uses it to hand the neighbouring screen to a
 * transition, and ScreenIn uses it to reach the screen in a game's slot.
 */
#include "ingame/InGameScreenFactory.h"

#include "content/CityDefinition.h"
#include "ingame/BlurredInGameScreen.h"
#include "ingame/GameOverScreen.h"
#include "ingame/InGameFAQScreen.h"
#include "ingame/MovieScreen.h"
#include "ingame/NewAssetOfferScreen.h"
#include "ingame/PauseScreen.h"
#include "ingame/PhotoScreen.h"
#include "ingame/SigilScreen.h"
#include "ingame/StatisticsScreen.h"
#include "simulation/City.h"
#include "simulation/Game.h"
#include "ui/Screen.h"

namespace {

// One slot of the game's table: the interface screen, seen through the operations the game calls.
class GameScreenSlot final : public IGameScreen {
public:
    // The slot owns the screen from here on. It must not be null, since the calls below go through
    // it unchecked; CreateScreen sees to that.
    GameScreenSlot(std::unique_ptr<UI::Screen> interfaceScreen, Game& owner)
        : screen(std::move(interfaceScreen)), game(owner) {}
    ~GameScreenSlot() override = default;

    UI::Screen& Screen() const { return *screen; }

    void Release() override { screen->Release(); }
    void Update(const TimeInterval& time) override { screen->Update(time); }
    void HandleTransitionIn(IGameScreen* previous) override {
        // The interface screen expects another interface screen, not a slot. A null neighbour
        // stays null.
        screen->HandleTransitionIn(InGameScreenFactory::ScreenOf(previous));
    }
    void HandleTransitionOut(IGameScreen* next) override {
        screen->HandleTransitionOut(InGameScreenFactory::ScreenOf(next));
    }
    // The game's call carries no theme, so it is read from the city the game has at that moment.
    void HandleThemeChanged() override { screen->HandleThemeChanged(game.GetCity().Definition().GetTheme()); }
    void HandleProfileChanged() override { screen->HandleProfileChanged(); }
    void HandleOrientationChanged() override { screen->HandleOrientationChanged(); }
    void HandleLocaleChanged(const Locale& locale) override { screen->HandleLocaleChanged(&locale); }
    void HandleGameOver() override { screen->HandleGameOver(); }
    void HandlePause() override { screen->HandlePause(); }
    void HandleGameCityChanged() override { screen->HandleGameCityChanged(); }
    void HandleGameRestarted() override { screen->HandleGameRestarted(); }
    void HandleGameModeChanged() override { screen->HandleGameModeChanged(); }
    int GetChosenAssetCount(AssetType type) const override {
        // Only blurred screens count chosen assets; for the others the answer is 0.
        const auto* blurred = dynamic_cast<const BlurredInGameScreen*>(screen.get());
        return blurred ? blurred->GetChosenAssetCount(type) : 0;
    }

private:
    std::unique_ptr<UI::Screen> screen;
    Game& game; // owns the slot
};

std::size_t Index(GameScreen slot) {
    return static_cast<std::size_t>(slot);
}

// Guards the makers table: Count itself, and values outside the range, must not reach Index, which
// only casts.
bool IsSlot(GameScreen slot) {
    return slot >= GameScreen::Pause && slot < GameScreen::Count;
}

} // namespace

// The makers run in CreateScreen, so constructing the factory builds no screen.
InGameScreenFactory::InGameScreenFactory() {
    SetMaker(GameScreen::Pause, [](Game& game) { return std::make_unique<PauseScreen>(game); });
    SetMaker(GameScreen::GameOver, [](Game& game) { return std::make_unique<GameOverScreen>(game); });
    SetMaker(GameScreen::NewAsset, [](Game& game) { return std::make_unique<NewAssetOfferScreen>(game); });
    SetMaker(GameScreen::Photo, [](Game& game) { return std::make_unique<PhotoScreen>(game); });
    SetMaker(GameScreen::Statistics, [](Game& game) { return std::make_unique<StatisticsScreen>(game); });
    SetMaker(GameScreen::Sigil, [](Game& game) { return std::make_unique<SigilScreen>(game); });
    SetMaker(GameScreen::Movie, [](Game& game) { return std::make_unique<MovieScreen>(game); });
    SetMaker(GameScreen::FAQ, [](Game& game) { return std::make_unique<InGameFAQScreen>(game); });
}

// Replaces the slot's earlier maker; a slot out of range is ignored. After an empty maker is set,
// HasMaker answers false and CreateScreen gives null.
void InGameScreenFactory::SetMaker(GameScreen slot, Maker maker) {
    if (IsSlot(slot)) {
        makers[Index(slot)] = std::move(maker);
    }
}

bool InGameScreenFactory::HasMaker(GameScreen slot) const {
    return IsSlot(slot) && static_cast<bool>(makers[Index(slot)]);
}

std::unique_ptr<IGameScreen> InGameScreenFactory::CreateScreen(GameScreen slot, Game& game) {
    if (!HasMaker(slot)) {
        return nullptr;
    }
    std::unique_ptr<UI::Screen> screen = makers[Index(slot)](game);
    // A maker may decline by returning null; the caller then gets null too, not a slot around
    // nothing.
    if (!screen) {
        return nullptr;
    }
    return std::make_unique<GameScreenSlot>(std::move(screen), game);
}

// Gives null for a null slot and for an IGameScreen of another class. The screen stays owned by
// its slot, so the pointer must not outlive it.
UI::Screen* InGameScreenFactory::ScreenOf(IGameScreen* slotScreen) {
    auto* slot = dynamic_cast<GameScreenSlot*>(slotScreen);
    return slot ? &slot->Screen() : nullptr;
}

UI::Screen* InGameScreenFactory::ScreenIn(const Game& game, GameScreen slot) {
    return ScreenOf(game.GetScreen(slot));
}
