#include "engine/Cipher.h"

#include <gtest/gtest.h>

namespace {

std::vector<std::uint8_t> Bytes(std::string_view text) {
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

Cipher::Key KeyFromHex(std::string_view hex) {
    auto bytes = Cipher::FromHex(hex);
    Cipher::Key key{};
    std::copy(bytes->begin(), bytes->end(), key.begin());
    return key;
}

// Computed with `openssl enc -des-cbc -K 434F524E50494B45 -iv 434F524E50494B45` (the key "CORNPIKE" as key and
// initialisation vector), PKCS #7 padding.
struct Vector {
    std::string_view plain;
    std::string_view cipherHex;
};
constexpr Vector Vectors[] = {
    {"", "EFB14848EEC1C12F"},
    {"a", "114BEC78244F209C"},
    {"{\"a\":1}", "C347BD6AE8519F08"},
    {"12345678", "2DDC8647393DAF38A69B6935F829DCAD"},
    {"{\"mode\":0,\"nightMode\":true}", "056A9643242AB53842768037653A60ADEBB416B982FC96D384F8B2ADD5273F66"},
};

TEST(Cipher, MatchesKnownVectorsBothWays) {
    const Cipher::Key key = *Cipher::KeyFromText("CORNPIKE");
    for (const Vector& v : Vectors) {
        SCOPED_TRACE(std::string(v.plain));
        std::vector<std::uint8_t> plain = Bytes(v.plain);
        EXPECT_EQ(Cipher::ToHex(Cipher::EncryptDesCbc(key, key, plain)), v.cipherHex);
        auto back = Cipher::DecryptDesCbc(key, key, *Cipher::FromHex(v.cipherHex));
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, plain);
    }
}

TEST(Cipher, MatchesTheStandardCbcExampleWithoutItsPadding) {
    // The DES CBC example of FIPS 81: "Now is the time for all " under key 0123456789ABCDEF, IV 1234567890ABCDEF.
    // It has no padding, so the three blocks are the first three of our output; the fourth is the padding block.
    const Cipher::Key key = KeyFromHex("0123456789ABCDEF");
    const Cipher::Key iv = KeyFromHex("1234567890ABCDEF");
    std::string hex = Cipher::ToHex(Cipher::EncryptDesCbc(key, iv, Bytes("Now is the time for all ")));
    ASSERT_EQ(hex.size(), 64u);
    EXPECT_EQ(hex.substr(0, 48), "E5C7CDDE872BF27C43E934008C389C0F683788499A7C05F6");
}

TEST(Cipher, RejectsBadLengthsAndBadPadding) {
    const Cipher::Key key = *Cipher::KeyFromText("CORNPIKE");
    EXPECT_FALSE(Cipher::DecryptDesCbc(key, key, {}).has_value());
    EXPECT_FALSE(Cipher::DecryptDesCbc(key, key, Bytes("1234567")).has_value());
    std::vector<std::uint8_t> good = Cipher::EncryptDesCbc(key, key, Bytes("twelve bytes"));
    // Flipping a bit of the second-to-last block changes the same bit of the last plain block: the padding.
    std::vector<std::uint8_t> bad = good;
    bad[bad.size() - 9] ^= 0x10;
    EXPECT_FALSE(Cipher::DecryptDesCbc(key, key, bad).has_value());
    // Another key gives garbage whose padding does not check (for this text and key).
    EXPECT_FALSE(Cipher::DecryptDesCbc(*Cipher::KeyFromText("ABCDEFGH"), key, good).has_value());
}

TEST(Cipher, HexIsUpperCaseAndReadsEitherCase) {
    const std::uint8_t bytes[] = {0x00, 0xab, 0x7f, 0xff};
    EXPECT_EQ(Cipher::ToHex(bytes), "00AB7FFF");
    EXPECT_EQ(*Cipher::FromHex("00ab7FfF"), std::vector<std::uint8_t>(std::begin(bytes), std::end(bytes)));
    EXPECT_EQ(*Cipher::FromHex("00AB7"), std::vector<std::uint8_t>({0x00, 0xab})); // odd digit ignored
    EXPECT_FALSE(Cipher::FromHex("0G").has_value());
    EXPECT_FALSE(Cipher::FromHex("{\"a\":1}").has_value());
    EXPECT_FALSE(Cipher::FromHex("00 1").has_value());
}

TEST(Cipher, DigestIsTheStartOfSha256) {
    // SHA-256("abc") = BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD (FIPS 180-2).
    EXPECT_EQ(Cipher::Digest("abc"), "BA7816BF8F01CFEA");
}

TEST(Cipher, KeysAreEightPrintableAsciiCharacters) {
    EXPECT_TRUE(Cipher::KeyFromText("CORNPIKE").has_value());
    EXPECT_FALSE(Cipher::KeyFromText("CORNPIK").has_value());
    EXPECT_FALSE(Cipher::KeyFromText("CORNPIKES").has_value());
    EXPECT_FALSE(Cipher::KeyFromText("CORNPIK\xc3").has_value());
}

} // namespace
