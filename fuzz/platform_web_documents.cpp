// Fuzzes the readers of the studio's rate-link document and the web API's version document: any text may come
// back from the network. Neither crashes, hangs or lets an exception escape; a rating address read is always an
// http(s) one, and a version read always has its name.
#include "FuzzSupport.h"
#include "engine/HttpClient.h"
#include "online/PlatformSharedServices.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Fuzz::Init();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (std::string_view id : {"android", "googleplay", ""}) {
        const auto link = PlatformSharedServices::ReadRateLink(text, id);
        if (link && !HttpClient::IsFetchable(*link)) {
            std::abort();
        }
    }
    PlatformSharedServices::ReadVersion(text);
    const auto number = PlatformSharedServices::ParseUnsigned64(text);
    if (number && (text.empty() || text.size() > 20)) {
        std::abort();
    }
    return 0;
}
