// Fuzzes the locale file reader Locale::FromJSON, as LocaleDatabase::Load uses it on each locale file.
#include "text/Locale.h"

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
        std::shared_ptr<Locale> locale = Locale::FromJSON(*json);
        (void)locale;
    } catch (const JSON::Error&) {
    } catch (const ContentError&) {
    }
    return 0;
}
