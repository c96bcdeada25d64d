// Fuzzes the theme readers: Theme::FromJSON (built-in themes; its errors are JSON::Error and ContentError, which
// the database catches) and Theme::FromUGC (user themes, which must not throw at all).
#include "content/Theme.h"

#include "FuzzSupport.h"
#include "base/JSON.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Fuzz::Init();
    JSON::Value json = Fuzz::ParseJson(data, size);
    Fuzz::RunContentReader([&] { (void)Theme::FromJSON(json); });
    std::unique_ptr<Theme> user = Theme::FromUGC(json, "fuzz");
    (void)user;
    return 0;
}
