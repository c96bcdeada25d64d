#include "framework/text/ThaiText.h"

namespace ThaiText {

void DecomposeSaraAm(std::u32string& text) {
    constexpr char32_t SaraAm = 0x0E33;
    constexpr char32_t Nikhahit = 0x0E4D;
    constexpr char32_t SaraAa = 0x0E32;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != SaraAm) {
            continue;
        }
        text[i] = SaraAa;
        std::size_t at = i;
        // The tone marks and other marks above before it stand over the nikhahit.
        while (at > 0 && text[at - 1] >= 0x0E47 && text[at - 1] <= 0x0E4E && text[at - 1] != Nikhahit) {
            --at;
        }
        text.insert(text.begin() + static_cast<std::ptrdiff_t>(at), Nikhahit);
        ++i;
    }
}

} // namespace ThaiText
