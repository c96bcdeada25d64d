// Fuzzes the saved-game reader GameArchive::FromStream (savegame.dat, the cloud copy, a replay image's comment
// block), which must never throw. A record that reads must write, and what it writes must read back and write
// the same bytes again. The one city looked up is London: a record of it is then resumed as a game, which either
// refuses it with the error the application catches or makes a game that runs its first frames (as the
// application runs a resumed game's trial) and whose own record writes, also once it has answered the upgrade
// choices it owes. Any other id is read on without a definition.
#include "save/GameArchive.h"

#include "FuzzSupport.h"
#include "base/BinaryReader.h"
#include "base/BinaryWriter.h"
#include "content/CityDefinition.h"
#include "music/AudioSystem.h"
#include "simulation/City.h"
#include "simulation/Game.h"
#include "simulation/network/AssetDatabase.h"

#include <cstdlib>
#include <exception>
#include <stdexcept>

namespace {

std::vector<std::uint8_t> Rewrite(const GameArchive& archive) {
    BinaryWriter writer;
    if (!archive.ToStream(writer)) {
        std::abort(); // a record that was read is complete
    }
    return writer.Take();
}

const CityDefinition* London() {
    static std::unique_ptr<CityDefinition> london = CityDefinition::Load("london", false);
    return london.get();
}

void Resume(const GameArchive& archive) {
    AudioSystem hub;
    std::unique_ptr<Game> game;
    try {
        game = std::make_unique<Game>(archive, true, hub);
    } catch (const std::runtime_error&) {
        return; // refused as the application refuses it
    }
    // The frames of the resume's trial: what the record rebuilt is used at once (stations, lines, trains, routes).
    try {
        for (int frame = 0; frame < 3; ++frame) {
            game->Update(1.0f / 60.0f);
            game->LateUpdate();
        }
    } catch (const std::exception&) {
        return; // the application logs what escapes a frame and goes on
    }
    std::unique_ptr<GameArchive> again = game->CreateArchive(GameArchiveMotive::AppDeactivated);
    BinaryWriter writer;
    if (again && !again->ToStream(writer)) {
        std::abort(); // a resumed game always makes a complete record
    }
    // The choices it owes answered, all on the kind it holds most of (the worst case): its record still writes.
    Veldra::AssetDatabase& assets = game->Assets();
    AssetType most = AssetType::Locomotive;
    for (int type = 1; type < AssetTypeCount; ++type) {
        if (assets.GetTotalAssets(static_cast<AssetType>(type)) > assets.GetTotalAssets(most)) {
            most = static_cast<AssetType>(type);
        }
    }
    for (int i = 0; i < game->PendingAssetCount(); ++i) {
        assets.AddAsset(most, false);
    }
    game->StartWeek();
    std::unique_ptr<GameArchive> answered = game->CreateArchive(GameArchiveMotive::AppDeactivated);
    BinaryWriter answeredWriter;
    if (answered && !answered->ToStream(answeredWriter)) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Fuzz::Init(true);
    const CityArchive::CityLookup noCities = [](std::string_view id) -> const CityDefinition* {
        return id == "london" ? London() : nullptr;
    };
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
    if (archive->City() && archive->City()->Definition()) {
        Resume(*archive);
    }
    return 0;
}
