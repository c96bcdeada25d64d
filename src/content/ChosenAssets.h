#pragma once
// What an upgrade asks of a game's inventory to know how many more of it may be offered: how many of a kind the
// player has chosen (received, less the initial ones). The upgrade inventory (`Veldra::AssetDatabase`) answers.

#include "content/AssetType.h"

class IChosenAssets {
public:
    virtual ~IChosenAssets() = default;
    virtual int GetChosenAssets(AssetType type) const = 0;
};
