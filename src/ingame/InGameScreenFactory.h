#pragma once
// Fills a game's screen slots with the in-game interface's screens. Each slot has a maker; the pause and
// game-over screens are made here, and the folders that draw the other screens (photo, replay, statistics,
// upgrade choice, help, achievements) give theirs with SetMaker. A slot without a maker stays empty, and the
// buttons that would open it are hidden.
//
// The game sees each screen through the slot object this factory wraps it in, which hands the game's calls on
// (the previous and next screen of a transition as the interface screens they are, the city's theme).
// Main thread only.

#include "simulation/GameScreens.h"

#include <array>
#include <functional>
#include <memory>

namespace UI {
class Screen;
}

class InGameScreenFactory : public IGameScreenFactory {
public:
    using Maker = std::function<std::unique_ptr<UI::Screen>(Game&)>;

    InGameScreenFactory();

    // Null clears the slot's maker.
    void SetMaker(GameScreen slot, Maker maker);
    bool HasMaker(GameScreen slot) const;
    std::unique_ptr<IGameScreen> CreateScreen(GameScreen slot, Game& game) override;

    // The interface screen in `game`'s slot, or null (an empty slot, or a screen this factory did not make).
    static UI::Screen* ScreenIn(const Game& game, GameScreen slot);
    // The interface screen a slot object of this factory holds, or null.
    static UI::Screen* ScreenOf(IGameScreen* slotScreen);

private:
    std::array<Maker, static_cast<std::size_t>(GameScreen::Count)> makers;
};
