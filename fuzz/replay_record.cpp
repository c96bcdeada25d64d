// Fuzzes the replay's record in a saved game, MovieArchive::FromStream, and the replay made from what it reads:
// any input gives a record or nothing, never a crash; a record rewrites to bytes that read back and rewrite the
// same; and a replay of it lays every frame out against a city of four stations (ids 0 to 3) without a crash,
// leaving out what cannot stand, and saves the same record again.
#include "save/MovieArchive.h"

#include "FuzzSupport.h"
#include "base/BinaryReader.h"
#include "base/BinaryWriter.h"
#include "content/CityDefinition.h"
#include "simulation/City.h"
#include "simulation/Movie.h"

#include <cstdlib>
#include <memory>

namespace {

std::vector<std::uint8_t> Write(const MovieArchive& movie) {
    BinaryWriter writer;
    if (!movie.ToStream(writer)) {
        std::abort();
    }
    return writer.Take();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Fuzz::Init(true);
    BinaryReader reader(data, size);
    std::unique_ptr<MovieArchive> movie = MovieArchive::FromStream(reader);
    if (!movie) {
        return 0;
    }
    const std::vector<std::uint8_t> bytes = Write(*movie);
    BinaryReader rewritten(bytes);
    std::unique_ptr<MovieArchive> reread = MovieArchive::FromStream(rewritten);
    if (bytes.size() != reader.Position() || !reread || !rewritten.AtEnd() || Write(*reread) != bytes) {
        std::abort();
    }

    Randomator random(1u);
    City live(Fuzz::SmallCity(), &random, 0, false);
    for (int id = 0; id < 4; ++id) {
        live.AddStation(id == 2 ? StationType::SQUARE : StationType::CIRCLE, 0,
                        {200.0f * static_cast<float>(id % 2), 200.0f * static_cast<float>(id / 2)}, false, id, false);
    }
    Movie replay(Fuzz::SmallCity(), *movie);
    if (replay.FrameCount() != movie->FrameCount()) {
        std::abort();
    }
    // A few frames at most: each lays its lines' tracks out.
    for (int i = 0; i < replay.FrameCount() && i < 8; ++i) {
        replay.GetFrame(i).ConfigureCity(live, *replay.RenderCity());
    }
    if (Write(*replay.CreateArchive()) != bytes) {
        std::abort();
    }
    replay.Release();
    live.Release();
    return 0;
}
