/*
 * Holds one shared factory, built on first use; Create tests it first because calling an empty
 * std::function throws std::bad_function_call.
 */
#include "simulation/common/IGameTips.h"

namespace {

GameTips::Factory& Installed() {
    static GameTips::Factory factory;
    return factory;
}

} // namespace

GameTips::Factory GameTips::InstallFactory(Factory factory) {
    Factory previous = std::move(Installed());
    Installed() = std::move(factory);
    return previous;
}

std::unique_ptr<IGameTips> GameTips::Create(Game& game) {
    return Installed() ? Installed()(game) : nullptr;
}
