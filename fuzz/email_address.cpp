// Fuzzes the mailbox reader EmailAddress::Parse with the input as the text. Whatever it accepts must hold
// together: its bare address is no longer than the text, read again it is accepted as that same bare address
// with no display name, and neither of its halves is empty.
#include "base/EmailAddress.h"

#include "FuzzSupport.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Fuzz::Init();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<EmailAddress> mailbox = EmailAddress::Parse(text);
    if (!mailbox) {
        return 0;
    }
    const std::string address = mailbox->Address();
    if (mailbox->localPart.empty() || mailbox->domain.empty() || address.size() > text.size()) {
        std::abort();
    }
    const std::optional<EmailAddress> again = EmailAddress::Parse(address);
    if (!again || again->Address() != address || !again->displayName.empty()) {
        std::abort();
    }
    return 0;
}
