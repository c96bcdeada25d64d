// Fuzzes the saved line record reader LineArchive::FromStream and the restore of what it reads: any input gives
// a record or nothing, never a crash; a record rewrites to bytes that read back and rewrite the same; and a city of
// four stations (ids 0 to 3) restores the record or refuses it, and what it restored saves again and reads back.
#include "save/LineArchive.h"

#include "FuzzSupport.h"
#include "base/BinaryReader.h"
#include "base/BinaryWriter.h"
#include "content/CityDefinition.h"
#include "save/CityArchive.h"
#include "simulation/City.h"
#include "simulation/network/Line.h"

#include <cstdlib>
#include <memory>

namespace {

std::vector<std::uint8_t> Write(const LineArchive& line) {
    BinaryWriter writer;
    if (!line.ToStream(writer)) {
        std::abort(); // a record that was read is complete
    }
    return writer.Take();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Fuzz::Init(true);
    BinaryReader reader(data, size);
    std::optional<LineArchive> line = LineArchive::FromStream(reader);
    if (!line) {
        return 0;
    }
    // The same length as what was read (a flag byte other than 0 is written back as 1), and reading that again
    // writes the same bytes.
    const std::vector<std::uint8_t> bytes = Write(*line);
    BinaryReader rewritten(bytes);
    std::optional<LineArchive> reread = LineArchive::FromStream(rewritten);
    if (bytes.size() != reader.Position() || !reread || !rewritten.AtEnd() || Write(*reread) != bytes) {
        std::abort();
    }

    CityArchive city(&Fuzz::SmallCity());
    for (int id = 0; id < 4; ++id) {
        StationArchive station;
        station.SetId(id);
        station.SetOriginalType(id == 2 ? StationType::SQUARE : StationType::CIRCLE);
        station.SetPosition({200.0f * static_cast<float>(id % 2), 200.0f * static_cast<float>(id / 2)});
        city.AddStation(station);
    }
    city.AddLine(*line);
    std::unique_ptr<City> restored = City::FromArchive(nullptr, city);
    if (!restored) {
        return 0;
    }
    std::unique_ptr<CityArchive> again = restored->CreateArchive();
    if (!again || again->LineCount() != 1) {
        std::abort();
    }
    const std::vector<std::uint8_t> saved = Write(again->GetLine(0));
    BinaryReader savedReader(saved);
    if (!LineArchive::FromStream(savedReader) || !savedReader.AtEnd()) {
        std::abort();
    }
    restored->Release();
    return 0;
}
