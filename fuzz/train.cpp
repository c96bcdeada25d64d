// Fuzzes the train set readers: TrainDefinition::FromJSON (built-in; ContentError and JSON::Error are caught by
// the database) and TrainDefinition::FromUGC (a user's trains.json, which must not throw).
#include "content/TrainDefinition.h"

#include "FuzzSupport.h"
#include "base/JSON.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Fuzz::Init();
    JSON::Value json = Fuzz::ParseJson(data, size);
    Fuzz::RunContentReader([&] { (void)TrainDefinition::FromJSON(json); });
    std::unique_ptr<TrainDefinition> user = TrainDefinition::FromUGC(json, "fuzz");
    (void)user;
    return 0;
}
