/*
 * Holds the one function that supplies a game's default music, and calls it, or throws when none
 * is set.
 */
#include "simulation/IGameMusic.h"

#include <stdexcept>

namespace GameMusic {

namespace {
Source defaultSource = nullptr;
} // namespace

void SetDefaultSource(Source source) {
    defaultSource = source;
}

IGameMusic& Default() {
    if (!defaultSource) {
        throw std::logic_error("GameMusic: a game was made with no music given and none to fall back on");
    }
    return defaultSource();
}

} // namespace GameMusic
