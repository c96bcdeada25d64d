// Fuzzes the locale file reader Locale::FromJSON, as LocaleDatabase::Load uses it on each locale file.
#include "text/Locale.h"

#include "FuzzSupport.h"
#include "base/JSON.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Fuzz::Init();
    if (std::optional<JSON::Dictionary> json = JSON::ToDictionary(Fuzz::ParseJson(data, size))) {
        Fuzz::RunContentReader([&] { (void)Locale::FromJSON(*json); });
    }
    return 0;
}
