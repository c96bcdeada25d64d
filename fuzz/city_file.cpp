// Fuzzes the built-in city file reader: CityDefinition::Load through a scratch resource folder, and the same
// bytes through FromStream directly; a city read back from what ToStream writes reads again.
#include "content/CityDefinition.h"

#include "FuzzSupport.h"
#include "base/BinaryReader.h"
#include "base/BinaryWriter.h"
#include "engine/Engine.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Fuzz::Init(true);
    static const std::string root = (Fuzz::ScratchFolder() / "resources").string();
    static const std::string builtRoot = Engine::Get().GetResources().Root();
    Fuzz::WriteFile(Fuzz::ScratchFolder() / "resources" / "Cities" / "fuzz.bytes",
                    std::string_view(reinterpret_cast<const char*>(data), size));
    Engine::Get().GetResources().SetRoot(root);
    std::unique_ptr<CityDefinition> loaded = CityDefinition::Load("fuzz", false);
    Engine::Get().GetResources().SetRoot(builtRoot);

    BinaryReader reader(data, size);
    const std::string header = reader.ReadString();
    std::unique_ptr<CityDefinition> city = CityDefinition::FromStream(reader);
    if ((city && reader.Ok()) != (loaded != nullptr)) {
        std::abort(); // Load and FromStream disagree on the same bytes
    }
    if (!city || !reader.Ok()) {
        return 0;
    }
    BinaryWriter writer(size);
    if (!city->ToStream(writer, header)) {
        return 0;
    }
    BinaryReader again(writer.Bytes());
    again.ReadString();
    if (!CityDefinition::FromStream(again) || !again.Ok()) {
        std::abort(); // what the writer wrote does not read back
    }
    return 0;
}
