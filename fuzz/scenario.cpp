// Fuzzes the scenario reader ScenarioDefinition::FromJSON; bad names raise ContentError and malformed values
// JSON::Error, which ScenarioDatabase catches per resource.
#include "content/ScenarioDefinition.h"

#include "FuzzSupport.h"
#include "base/JSON.h"
#include "content/ContentError.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Fuzz::Init();
    std::optional<JSON::Dictionary> json =
        JSON::ToDictionary(JSON::LoadFromString(std::string_view(reinterpret_cast<const char*>(data), size)));
    if (!json) {
        return 0;
    }
    try {
        std::unique_ptr<ScenarioDefinition> scenario = ScenarioDefinition::FromJSON(*json);
        (void)scenario;
    } catch (const JSON::Error&) {
    } catch (const ContentError&) {
    }
    return 0;
}
