// Fuzzes the user-made city reader CityDefinition::FromUGC on a city.json text: it logs what it cannot use and
// gives a city or nothing; no exception may escape it (the database's loader does not catch).
#include "content/CityDefinition.h"

#include "FuzzSupport.h"
#include "base/JSON.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Fuzz::Init(true);
    std::optional<JSON::Dictionary> root = JSON::ToDictionary(Fuzz::ParseJson(data, size));
    std::unique_ptr<CityDefinition> city =
        CityDefinition::FromUGC(root, "fuzz", false, (Fuzz::ScratchFolder() / "fuzz").string(), "HASH");
    (void)city;
    return 0;
}
