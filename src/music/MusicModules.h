#pragma once
// Installs the module kinds of the music (one factory per module type) with the loadouts' module definitions.

#include "music/AudioModuleDefinition.h"

#include <map>

namespace MusicModules {
// Registers every module kind this game plays; returns the factories it replaced, for putting back.
std::map<AudioModuleType, AudioModuleDefinition::Factory> Register();
void Restore(std::map<AudioModuleType, AudioModuleDefinition::Factory> previous);
} // namespace MusicModules
