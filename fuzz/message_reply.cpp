// Fuzzes the reader of the news server's reply: any text may come back from the network. The reader may drop
// anything, but it never crashes, hangs or lets an exception escape, and every message it keeps has an id and a
// text in a known locale.
#include "FuzzSupport.h"
#include "ingame/MessageSystem.h"
#include "platform/Platform.h"
#include "text/Locale.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

class FuzzPlatform : public Platform {
public:
    FuzzPlatform() { SetId("android"); }
    std::string LocaleId() override { return "en_US"; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Fuzz::Init(true);
    static FuzzPlatform platform;
    Platform::ScopedInstall installed(platform);
    MessageSystem& system = MessageSystem::Instance();
    system.Reset();
    system.ProcessReply(std::string_view(reinterpret_cast<const char*>(data), size), 1500000000);
    for (const MessageSystem::Message& message : system.Messages()) {
        if (message.Id == -1 || message.Text.GetLocale() == nullptr) {
            std::abort();
        }
    }
    system.Reset();
    return 0;
}
