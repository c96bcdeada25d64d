/*
 * Walks a GIF block by block without decoding its pixels, gathering size, delays, loop count and
 * comment, and then restores a saved game from that comment. ReadGifInfo moves one Walk cursor
 * through the bytes, testing Has before each read, and ends at the trailer. SavedGameOfReplay
 * builds on its result and accepts just one comment that holds one archive and nothing more.
 * Failures come back as an empty result with the reason in `error`.
 */
#include "ingame/replay/GifReader.h"

#include "base/BinaryReader.h"
#include "save/GameArchive.h"

#include <cstring>

namespace {

// A cursor over borrowed bytes. Byte, Word and Skip do not check the range themselves: the caller
// asks Has first. This also keeps `at` within the size, so the subtraction in Has cannot wrap
// around.
class Walk {
public:
    explicit Walk(std::span<const std::uint8_t> input) : bytes(input) {}

    bool Has(std::size_t n) const { return bytes.size() - at >= n; }
    std::uint8_t Byte() { return bytes[at++]; }
    int Word() {
        // Low byte first: 0x40 then 0x01 gives 320.
        const int value = bytes[at] | (bytes[at + 1] << 8);
        at += 2;
        return value;
    }
    void Skip(std::size_t n) { at += n; }
    const std::uint8_t* Here() const { return bytes.data() + at; }
    std::size_t Position() const { return at; }

    // Walks data sub-blocks to their terminator, handing each block to `take`; false when cut short.
    template <typename Take> bool SubBlocks(Take&& take) {
        while (Has(1)) {
            // The length byte does not count itself, and a zero length is the terminator. For 2,
            // A, B, 0 `take` gets one block of two bytes and the cursor ends after the 0.
            const std::size_t n = Byte();
            if (n == 0) {
                return true;
            }
            if (!Has(n)) {
                return false;
            }
            take(Here(), n);
            Skip(n);
        }
        return false;
    }

private:
    std::span<const std::uint8_t> bytes;
    std::size_t at = 0;
};

bool Stop(std::string& error, const std::string& why, std::size_t position) {
    error = why + " at byte " + std::to_string(position);
    return false;
}

} // namespace

std::optional<GifInfo> ReadGifInfo(std::span<const std::uint8_t> bytes, std::string& error) {
    Walk walk(bytes);
    GifInfo info;
    // The 13 bytes cover the signature and the whole screen descriptor, so the reads down to the
    // flags need no further test.
    if (!walk.Has(13) || (std::memcmp(walk.Here(), "GIF89a", 6) != 0 && std::memcmp(walk.Here(), "GIF87a", 6) != 0)) {
        error = "no GIF signature";
        return std::nullopt;
    }
    walk.Skip(6);
    info.width = walk.Word();
    info.height = walk.Word();
    const std::uint8_t flags = walk.Byte();
    walk.Skip(2);
    if (flags & 0x80) {
        // Three bytes for each colour, with the number of colours a power of two: low bits 0 give
        // 6 bytes, low bits 7 give 768.
        const std::size_t table = 3u << ((flags & 7) + 1);
        if (!walk.Has(table)) {
            Stop(error, "the colour table is cut short", walk.Position());
            return std::nullopt;
        }
        walk.Skip(table);
    }
    // A delay comes in an extension ahead of its image, so it waits here until that image has been
    // walked.
    int pendingDelay = 0;
    while (true) {
        if (!walk.Has(1)) {
            Stop(error, "no trailer", walk.Position());
            return std::nullopt;
        }
        // Errors inside a block name the block's first byte, not the place where the data ran out.
        const std::size_t start = walk.Position();
        const std::uint8_t kind = walk.Byte();
        if (kind == 0x3B) {
            // Bytes after the trailer are not looked at.
            return info;
        }
        if (kind == 0x21) {
            if (!walk.Has(1)) {
                Stop(error, "an extension is cut short", start);
                return std::nullopt;
            }
            const std::uint8_t label = walk.Byte();
            int blockIndex = 0;
            bool isLoop = false;
            // Comment blocks are joined into one run of bytes, across separate comment extensions
            // too; commentCount lets the caller tell these apart.
            std::vector<std::uint8_t>* comment = label == 0xFE ? &info.comment : nullptr;
            if (comment) {
                ++info.commentCount;
            }
            const bool ok = walk.SubBlocks([&](const std::uint8_t* data, std::size_t n) {
                if (comment) {
                    comment->insert(comment->end(), data, data + n);
                    info.commentBlockLengths.push_back(static_cast<int>(n));
                } else if (label == 0xF9 && blockIndex == 0 && n >= 4) {
                    // Byte 0 holds flags; the delay follows, low byte first, in hundredths of a
                    // second.
                    pendingDelay = data[1] | (data[2] << 8);
                } else if (label == 0xFF && blockIndex == 0) {
                    // The loop count sits in the second sub-block, so the first one has to be
                    // recognised and remembered.
                    isLoop = n == 11 && std::memcmp(data, "NETSCAPE2.0", 11) == 0;
                } else if (label == 0xFF && blockIndex == 1 && isLoop && n >= 3 && data[0] == 1) {
                    info.loopCount = data[1] | (data[2] << 8);
                }
                ++blockIndex;
            });
            if (!ok) {
                Stop(error, "an extension is cut short", start);
                return std::nullopt;
            }
            continue;
        }
        if (kind == 0x2C) {
            if (!walk.Has(9)) {
                Stop(error, "an image descriptor is cut short", start);
                return std::nullopt;
            }
            walk.Skip(8);
            const std::uint8_t imageFlags = walk.Byte();
            if (imageFlags & 0x80) {
                const std::size_t table = 3u << ((imageFlags & 7) + 1);
                if (!walk.Has(table)) {
                    Stop(error, "an image's colour table is cut short", start);
                    return std::nullopt;
                }
                walk.Skip(table);
            }
            if (!walk.Has(1)) {
                Stop(error, "an image is cut short", start);
                return std::nullopt;
            }
            walk.Skip(1); // the LZW code size
            if (!walk.SubBlocks([](const std::uint8_t*, std::size_t) {})) {
                Stop(error, "an image is cut short", start);
                return std::nullopt;
            }
            if (info.ImageCount() >= GifInfo::MaxImages) {
                Stop(error, "more than " + std::to_string(GifInfo::MaxImages) + " images", start);
                return std::nullopt;
            }
            info.delays.push_back(pendingDelay);
            // Cleared so that an image without a delay of its own gets 0 and not the one before
            // it.
            pendingDelay = 0;
            continue;
        }
        Stop(error, "an unknown block", start);
        return std::nullopt;
    }
}

std::unique_ptr<GameArchive> SavedGameOfReplay(std::span<const std::uint8_t> bytes, std::string& error) {
    return SavedGameOfReplay(bytes, CityArchive::CityLookup(), error);
}

std::unique_ptr<GameArchive> SavedGameOfReplay(std::span<const std::uint8_t> bytes,
                                               const CityArchive::CityLookup& lookup, std::string& error) {
    std::string why;
    std::optional<GifInfo> info = ReadGifInfo(bytes, why);
    if (!info) {
        error = "ReplayImage: The image is not a GIF: " + why + ".";
        return nullptr;
    }
    // With several comments the joined bytes could not be told apart, so exactly one is required.
    if (info->commentCount != 1) {
        error = info->commentCount == 0 ? "ReplayImage: The image carries no saved game."
                                        : "ReplayImage: The image carries more than one comment.";
        return nullptr;
    }
    // The reader works on the comment held in `info`, which stays in scope until the archive is
    // built.
    BinaryReader reader(info->comment);
    // An empty lookup, as passed by the shorter overload, selects the FromStream that takes none.
    std::unique_ptr<GameArchive> archive =
        lookup ? GameArchive::FromStream(reader, lookup) : GameArchive::FromStream(reader);
    if (!archive) {
        error = "ReplayImage: The image's saved game is damaged.";
        return nullptr;
    }
    // An archive that loads but leaves bytes unread is refused as well.
    if (!reader.AtEnd()) {
        error = "ReplayImage: The image's saved game is followed by other bytes.";
        return nullptr;
    }
    return archive;
}
