#pragma once
// DES in CBC mode with PKCS #7 padding, and the upper-case hexadecimal text the profile files are stored as.
// DES is far too weak to keep a secret from anyone who wants it: it only keeps the stored files as they always
// were, readable by every copy of the game built with the same key.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class Cipher {
public:
    static constexpr std::size_t BlockBytes = 8;
    using Key = std::array<std::uint8_t, BlockBytes>;

    // The key from exactly eight ASCII characters; none for any other text.
    static std::optional<Key> KeyFromText(std::string_view text);

    // Whole blocks: the plain bytes followed by 1 to 8 padding bytes, each holding the padding length.
    static std::vector<std::uint8_t> EncryptDesCbc(const Key& key, const Key& iv, std::span<const std::uint8_t> plain);
    // None when the length is not a positive whole number of blocks or the padding is malformed.
    static std::optional<std::vector<std::uint8_t>> DecryptDesCbc(const Key& key, const Key& iv,
                                                                  std::span<const std::uint8_t> cipher);

    // Two upper-case digits per byte, no separators.
    static std::string ToHex(std::span<const std::uint8_t> bytes);
    // The first eight bytes of the SHA-256 digest as upper-case hex: names a text in a log without showing it.
    static std::string Digest(std::span<const std::uint8_t> bytes);
    static std::string Digest(std::string_view text) {
        return Digest(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    }
    // Pairs of digits of either case; an odd last digit is ignored. None when a pair holds anything else.
    static std::optional<std::vector<std::uint8_t>> FromHex(std::string_view text);
};
