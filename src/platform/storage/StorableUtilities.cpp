/*
 * Builds and parses the file names of cloud records and turns their raw bytes into a JSON object.
 * Both parsers first check the frame of prefix and extension and the safety of the whole name,
 * then cut the ids out of the middle. LoadJson picks an encoding from the first bytes, converts
 * the text to well-formed UTF-8 and only then hands it to the JSON parser, so damaged text reaches
 * the parser as replacement characters, not as stray bytes.
 */
#include "platform/storage/StorableUtilities.h"

#include <vector>

namespace {

// Writes one code point in one to four bytes, six bits in each byte after the first: U+20AC
// becomes E2 82 AC. It does not check for surrogates or values above U+10FFFF; the decoders filter
// those out before calling.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

constexpr char32_t Replacement = 0xFFFD;

// UTF-16 in the given byte order to UTF-8; an unpaired surrogate or a lone last byte becomes U+FFFD.
std::string DecodeUtf16(std::span<const std::uint8_t> bytes, bool littleEndian) {
    std::string out;
    // One byte per unit is exact for ASCII text only; other text makes the string grow.
    out.reserve(bytes.size() / 2);
    auto unitAt = [&](std::size_t i) -> char32_t {
        return littleEndian ? static_cast<char32_t>(bytes[i] | (bytes[i + 1] << 8))
                            : static_cast<char32_t>((bytes[i] << 8) | bytes[i + 1]);
    };
    std::size_t i = 0;
    while (i + 1 < bytes.size()) {
        char32_t unit = unitAt(i);
        i += 2;
        if (unit >= 0xD800 && unit < 0xDC00) {
            if (i + 1 < bytes.size()) {
                const char32_t low = unitAt(i);
                if (low >= 0xDC00 && low < 0xE000) {
                    i += 2;
                    // Each half of the pair carries ten bits: D83D DE00 gives 0x10000 + 0xF400 +
                    // 0x200 = U+1F600.
                    AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                    continue;
                }
            }
            // Only the high surrogate has been consumed, so the unit after it is decoded by itself
            // on the next pass.
            unit = Replacement;
        } else if (unit >= 0xDC00 && unit < 0xE000) {
            unit = Replacement;
        }
        AppendUtf8(out, unit);
    }
    // The loop reads whole pairs, so a byte is left over just when the length is odd.
    if (i < bytes.size()) {
        AppendUtf8(out, Replacement);
    }
    return out;
}

// UTF-8 kept as it is where it is well formed; every bad sequence becomes U+FFFD, as the text decoders of the
// platforms that wrote these files do.
std::string DecodeUtf8(std::span<const std::uint8_t> bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const std::uint8_t lead = bytes[i];
        int length = 0;
        char32_t c = 0;
        // The smallest value that needs this length; anything below it is an overlong form, such
        // as C0 80 for zero.
        char32_t minimum = 0;
        if (lead < 0x80) {
            out.push_back(static_cast<char>(lead));
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2, c = lead & 0x1F, minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3, c = lead & 0x0F, minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4, c = lead & 0x07, minimum = 0x10000;
        } else {
            AppendUtf8(out, Replacement);
            ++i;
            continue;
        }
        int taken = 1;
        // Stops at the first byte that is not a continuation, leaving it to be read as a new lead.
        // E2 82 41 therefore gives one U+FFFD followed by "A".
        while (taken < length && i + taken < bytes.size() && (bytes[i + taken] & 0xC0) == 0x80) {
            c = (c << 6) | (bytes[i + taken] & 0x3F);
            ++taken;
        }
        // Refuses sequences that are cut short, overlong, beyond U+10FFFF or encode a surrogate.
        // One U+FFFD stands for all the bytes taken.
        if (taken < length || c < minimum || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) {
            AppendUtf8(out, Replacement);
            i += static_cast<std::size_t>(taken);
            continue;
        }
        AppendUtf8(out, c);
        i += static_cast<std::size_t>(length);
    }
    return out;
}

// The size test comes first so that prefix and extension cannot share characters. It also keeps
// the callers' length subtraction from wrapping below zero.
bool Frames(std::string_view filename, std::string_view prefix, std::string_view extension) {
    return filename.size() >= prefix.size() + extension.size() && filename.substr(0, prefix.size()) == prefix &&
           filename.substr(filename.size() - extension.size()) == extension;
}

} // namespace

std::string StorableUtilities::GenerateFilename(std::string_view prefix, std::string_view extension,
                                                std::string_view playerId) {
    std::string name(prefix);
    name += playerId;
    name += extension;
    return name;
}

std::string StorableUtilities::GenerateFilename(std::string_view prefix, std::string_view extension,
                                                std::string_view playerId, std::string_view deviceId) {
    std::string name(prefix);
    name += deviceId;
    // The ids are joined unchecked. Neither may contain "_" if the name is to be parsed back,
    // since TryParseFilename accepts exactly one in the middle.
    name += '_';
    name += playerId;
    name += extension;
    return name;
}

bool StorableUtilities::IsSafeFilename(std::string_view filename) {
    // The explicit length 3 keeps the NUL in the searched set; a view made from the bare literal
    // would end before it.
    return !filename.empty() && filename.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos &&
           filename.find("..") == std::string_view::npos;
}

bool StorableUtilities::TryParseFilename(std::string_view filename, std::string_view prefix,
                                         std::string_view extension, std::optional<std::string>& playerId) {
    playerId.reset();
    if (!Frames(filename, prefix, extension) || !IsSafeFilename(filename)) {
        return false;
    }
    // For "profile_ab.json" this is 15 - 8 - 5 = 2, the length of "ab".
    const std::size_t length = filename.size() - prefix.size() - extension.size();
    if (length == 0) {
        return false;
    }
    playerId = std::string(filename.substr(prefix.size(), length));
    return true;
}

bool StorableUtilities::TryParseFilename(std::string_view filename, std::string_view prefix,
                                         std::string_view extension, std::optional<std::string>& playerId,
                                         std::optional<std::string>& deviceId) {
    playerId.reset();
    deviceId.reset();
    if (!Frames(filename, prefix, extension) || !IsSafeFilename(filename)) {
        return false;
    }
    const std::string_view middle = filename.substr(prefix.size(), filename.size() - prefix.size() - extension.size());
    if (middle.size() < 3) {
        return false;
    }
    // The middle "d1_p1" splits into device "d1" and player "p1", while "d1_p_1" is refused as
    // ambiguous.
    const std::size_t split = middle.find('_');
    if (split == std::string_view::npos || middle.find('_', split + 1) != std::string_view::npos) {
        return false;
    }
    deviceId = std::string(middle.substr(0, split));
    playerId = std::string(middle.substr(split + 1));
    return true;
}

std::optional<JSON::Dictionary> StorableUtilities::LoadJson(std::span<const std::uint8_t> data) {
    // The lower bound makes reading data[0] and data[1] valid; the upper one applies before any
    // text is allocated.
    if (data.size() < 2 || data.size() > MaxJsonBytes) {
        return std::nullopt;
    }
    std::string text;
    if (data[0] == 0xFF && data[1] == 0xFE) {
        text = DecodeUtf16(data.subspan(2), true);
    } else if (data[0] == 0xFE && data[1] == 0xFF) {
        text = DecodeUtf16(data.subspan(2), false);
    } else if (data.size() >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) {
        text = DecodeUtf8(data.subspan(3));
    } else if (data[1] == 0) {
        // JSON starts with an ASCII character, so a zero second byte marks little-endian UTF-16:
        // "{" is stored as 7B 00.
        text = DecodeUtf16(data, true);
    } else {
        text = DecodeUtf8(data);
    }
    // A profile's text never reaches the log.
    return JSON::ToDictionary(JSON::LoadFromStringQuietly(text));
}
