// Fuzzes the Arabic letter shaping that the dynamic fonts run on every text, players' names from the network
// among them. The input is UTF-16 (two bytes a unit, little-endian; an odd last byte is dropped); the first byte
// chooses whether the units are taken as they stand or, to reach the letters and marks often, as one byte each
// above U+0600. The shaped text is never longer than the text, shaping it again changes nothing, and the UTF-8
// form of the same text shapes without fault.
#include "framework/text/ArabicHelper.h"

#include "FuzzSupport.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Fuzz::Init();
    if (size == 0) {
        return 0;
    }
    std::u16string text;
    if (data[0] & 1) {
        for (std::size_t at = 1; at < size; ++at) {
            text.push_back(static_cast<char16_t>(0x0600 + data[at]));
        }
    } else {
        for (std::size_t at = 1; at + 1 < size; at += 2) {
            text.push_back(static_cast<char16_t>(data[at] | (data[at + 1] << 8)));
        }
    }
    const ArabicHelper& helper = ArabicHelper::Instance();
    const std::u16string shaped = helper.ConvertArabic(std::u16string_view(text));
    if (shaped.size() > text.size()) {
        std::abort();
    }
    if (helper.ConvertArabic(std::u16string_view(shaped)) != shaped) {
        std::abort();
    }
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    (void)helper.ConvertArabic(std::string_view(bytes));
    return 0;
}
