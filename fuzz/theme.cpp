// Fuzzes the theme readers: Theme::FromJSON (built-in themes; its errors are JSON::Error and ContentError, which
// the database catches) and Theme::FromUGC (user themes, which must not throw at all).
#include "cityview/Theme.h"

#include "FuzzSupport.h"
#include "base/JSON.h"
#include "content/ContentError.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Fuzz::Init();
    JSON::Value json = JSON::LoadFromString(std::string_view(reinterpret_cast<const char*>(data), size));
    try {
        std::unique_ptr<Theme> theme = Theme::FromJSON(json);
        (void)theme;
    } catch (const JSON::Error&) {
    } catch (const ContentError&) {
    }
    std::unique_ptr<Theme> user = Theme::FromUGC(json, "fuzz");
    (void)user;
    return 0;
}
