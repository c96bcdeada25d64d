/*
 * Enciphers and deciphers byte buffers with nettle's DES in CBC mode, converts bytes to and from
 * hex text, and shortens a SHA-256 digest to a label. Encryption pads, then enciphers in place;
 * decryption deciphers, then checks and strips that padding. Each call builds its own key context
 * and its own copy of the IV, so calls share no state. Malformed input yields an empty optional,
 * not an exception.
 */
#include "engine/Cipher.h"

#include <nettle/cbc.h>
#include <nettle/des.h>
#include <nettle/sha2.h>

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

// nettle's CBC takes block functions over an untyped context.
void EncryptBlocks(const void* context, std::size_t length, std::uint8_t* dst, const std::uint8_t* src) {
    // The context must be the des_ctx from MakeContext, as the cast is unchecked; `length` is a
    // multiple of the 8-byte block.
    des_encrypt(static_cast<const des_ctx*>(context), length, dst, src);
}
void DecryptBlocks(const void* context, std::size_t length, std::uint8_t* dst, const std::uint8_t* src) {
    des_decrypt(static_cast<const des_ctx*>(context), length, dst, src);
}

// Expands the key into DES's round keys. The same context serves both directions.
des_ctx MakeContext(const Cipher::Key& key) {
    des_ctx context{};
    // The result only tells weak keys apart; they still encipher, and the stored files decide the key.
    (void)des_set_key(&context, key.data());
    return context;
}

} // namespace

std::optional<Cipher::Key> Cipher::KeyFromText(std::string_view text) {
    if (text.size() != BlockBytes) {
        return std::nullopt;
    }
    Key key{};
    for (std::size_t i = 0; i < BlockBytes; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // Accepts the printable range only, space (0x20) to tilde (0x7e); control characters and
        // bytes above it are refused.
        if (c < 0x20 || c > 0x7e) {
            return std::nullopt;
        }
        key[i] = c;
    }
    return key;
}

std::vector<std::uint8_t> Cipher::EncryptDesCbc(const Key& key, const Key& iv, std::span<const std::uint8_t> plain) {
    // Always 1 to 8, never 0: 13 bytes get 3 more, and 16 bytes get a whole block of 8, so the
    // last byte is a padding length whatever the input. Empty input becomes one block.
    const std::size_t padding = BlockBytes - plain.size() % BlockBytes;
    std::vector<std::uint8_t> buffer(plain.begin(), plain.end());
    buffer.insert(buffer.end(), padding, static_cast<std::uint8_t>(padding));
    des_ctx context = MakeContext(key);
    // nettle overwrites the chaining block as it goes, so it works on a copy and the caller's IV
    // stays as it was.
    Key chain = iv;
    cbc_encrypt(&context, EncryptBlocks, BlockBytes, chain.data(), buffer.size(), buffer.data(), buffer.data());
    return buffer;
}

std::optional<std::vector<std::uint8_t>> Cipher::DecryptDesCbc(const Key& key, const Key& iv,
                                                               std::span<const std::uint8_t> cipher) {
    // Refusing empty input here is also what makes buffer.back() below valid.
    if (cipher.empty() || cipher.size() % BlockBytes != 0) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> buffer(cipher.size());
    des_ctx context = MakeContext(key);
    Key chain = iv;
    cbc_decrypt(&context, DecryptBlocks, BlockBytes, chain.data(), cipher.size(), buffer.data(), cipher.data());
    const std::size_t padding = buffer.back();
    // The range check has to come before the loop: the buffer holds at least 8 bytes, so a length
    // of at most 8 keeps the start index from wrapping below zero.
    if (padding == 0 || padding > BlockBytes) {
        return std::nullopt;
    }
    // All the padding bytes must agree: an ending of 03 03 03 loses three bytes, while 02 03 03 is
    // refused.
    for (std::size_t i = buffer.size() - padding; i < buffer.size(); ++i) {
        if (buffer[i] != padding) {
            return std::nullopt;
        }
    }
    buffer.erase(buffer.end() - static_cast<std::ptrdiff_t>(padding), buffer.end());
    return buffer;
}

std::string Cipher::ToHex(std::span<const std::uint8_t> bytes) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (std::uint8_t b : bytes) {
        text.push_back(digits[b >> 4]);
        text.push_back(digits[b & 0x0f]);
    }
    return text;
}

std::optional<std::vector<std::uint8_t>> Cipher::FromHex(std::string_view text) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() / 2);
    // Written as i + 1 < size because size() - 1 would wrap on empty text, which gives an empty
    // vector, not none. "3FA" gives the single byte 0x3F.
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
        const int high = HexDigit(text[i]);
        const int low = HexDigit(text[i + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
    }
    return bytes;
}

std::string Cipher::Digest(std::span<const std::uint8_t> bytes) {
    sha256_ctx context{};
    sha256_init(&context);
    sha256_update(&context, bytes.size(), bytes.data());
    std::uint8_t digest[SHA256_DIGEST_SIZE];
    sha256_digest(&context, sizeof digest, digest);
    // Keeps 8 of the 32 digest bytes, so the label is 16 characters long.
    return ToHex(std::span(digest, 8));
}
