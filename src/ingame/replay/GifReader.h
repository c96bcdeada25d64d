#pragma once
// Reads the structure of a GIF from memory without decoding its pictures: the size, each image's delay, the
// loop count and the comment blocks. It walks the blocks only, so it allocates nothing beyond what the input
// holds and stops at the first thing that is not a GIF as this game writes one. A replay's saved game is read
// from its comment (SavedGameOfReplay). Any thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "save/CityArchive.h"

class GameArchive;

struct GifInfo {
    static constexpr int MaxImages = 4096;

    int width = 0;
    int height = 0;
    std::vector<int> delays;              // hundredths of a second, one an image in order (0 where none was given)
    int loopCount = -1;                   // the loop block's count (0: forever); -1 without one
    int commentCount = 0;                 // comment extensions met
    std::vector<std::uint8_t> comment;    // the bytes of every comment's sub-blocks, joined in order
    std::vector<int> commentBlockLengths; // the sub-block lengths of the comments, in order

    int ImageCount() const { return static_cast<int>(delays.size()); }
};

// The structure of `bytes`; nothing, with `error` saying where it stops being a GIF, for a missing or wrong
// signature, a block cut short, an unknown block, more than MaxImages images or no trailer.
std::optional<GifInfo> ReadGifInfo(std::span<const std::uint8_t> bytes, std::string& error);

// The saved game in a replay image's comment block; null, with `error` saying why in a line fit for the log
// ("ReplayImage: ..."), for an image that does not read, one without a comment or with more than one, or a
// comment that is no saved game.
std::unique_ptr<GameArchive> SavedGameOfReplay(std::span<const std::uint8_t> bytes, std::string& error);
// The same, finding the saved game's city through `lookup` instead of the city database.
std::unique_ptr<GameArchive> SavedGameOfReplay(std::span<const std::uint8_t> bytes,
                                               const CityArchive::CityLookup& lookup, std::string& error);
