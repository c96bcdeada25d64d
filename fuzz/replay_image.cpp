// Fuzzes the reading of an exported replay image: the GIF's block structure (ReadGifInfo) and the saved game in
// its comment (SavedGameOfReplay), which must never throw or crash; a refusal always says why. An image that
// reads has at most GifInfo::MaxImages images and comment bytes no more than its own.
#include "ingame/replay/GifReader.h"

#include "FuzzSupport.h"
#include "save/GameArchive.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Fuzz::Init(true);
    const std::span<const std::uint8_t> bytes(data, size);
    std::string error;
    if (std::optional<GifInfo> info = ReadGifInfo(bytes, error)) {
        if (info->ImageCount() > GifInfo::MaxImages || info->comment.size() > size) {
            std::abort();
        }
    } else if (error.empty()) {
        std::abort();
    }
    std::string why;
    std::unique_ptr<GameArchive> archive = SavedGameOfReplay(bytes, why);
    if (!archive && why.rfind("ReplayImage: ", 0) != 0) {
        std::abort();
    }
    return 0;
}
