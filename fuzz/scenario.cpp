// Fuzzes the scenario reader ScenarioDefinition::FromJSON; bad names raise ContentError and malformed values
// JSON::Error, which ScenarioDatabase catches per resource.
#include "content/ScenarioDefinition.h"

#include "FuzzSupport.h"
#include "base/JSON.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Fuzz::Init();
    if (std::optional<JSON::Dictionary> json = JSON::ToDictionary(Fuzz::ParseJson(data, size))) {
        Fuzz::RunContentReader([&] { (void)ScenarioDefinition::FromJSON(*json); });
    }
    return 0;
}
