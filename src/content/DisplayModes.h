#pragma once
// The player's display settings that choose content colours: night mode (a circadian colour's night value) and
// colour-blind mode (a theme's colour-blind colours). The player's profile answers: it installs itself when it is
// first made (save/Profile). Until then both are off, as in a fresh profile. Main thread only.

class IDisplayModes {
public:
    virtual ~IDisplayModes() = default;
    virtual bool IsNightModeOn() const = 0;
    virtual bool IsColorblindModeOn() const = 0;
};

namespace DisplayModes {
// Not owned; null: both off.
void Install(const IDisplayModes* modes);
const IDisplayModes* Installed();
bool IsNightModeOn();
bool IsColorblindModeOn();
} // namespace DisplayModes
