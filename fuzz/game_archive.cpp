// Fuzzes the saved-game reader GameArchive::FromStream (savegame.dat, the cloud copy, a replay image's comment
// block), which must never throw. A record that reads must write, and what it writes must read back and write
// the same bytes again. Cities are not looked up: an unknown id is read on without a definition.
#include "save/GameArchive.h"

#include "FuzzSupport.h"
#include "base/BinaryReader.h"
#include "base/BinaryWriter.h"

#include <cstdlib>

namespace {

std::vector<std::uint8_t> Rewrite(const GameArchive& archive) {
    BinaryWriter writer;
    if (!archive.ToStream(writer)) {
        std::abort(); // a record that was read is complete
    }
    return writer.Take();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Fuzz::Init();
    const CityArchive::CityLookup noCities = [](std::string_view) -> const CityDefinition* { return nullptr; };
    BinaryReader reader(data, size);
    std::unique_ptr<GameArchive> archive = GameArchive::FromStream(reader, noCities);
    if (!archive) {
        return 0;
    }
    if (reader.Position() > size) {
        std::abort();
    }
    const std::vector<std::uint8_t> first = Rewrite(*archive);
    BinaryReader again(first);
    std::unique_ptr<GameArchive> reread = GameArchive::FromStream(again, noCities);
    if (!reread || !again.AtEnd() || Rewrite(*reread) != first) {
        std::abort();
    }
    return 0;
}
