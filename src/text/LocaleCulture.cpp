// Locale: dates and times. The game carries its own short date and time patterns per culture instead of asking
// the operating system, so that a date reads the same on every machine.
#include "text/Locale.h"

#include "base/Debug.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace {

// One row of patterns, viewing string literals. Either designator may be empty, and then a t in a
// pattern prints nothing. Letters of a pattern that must appear as text stand in single quotes,
// since FormatDateTime reads bare field letters as fields.
struct CulturePatterns {
    std::string_view culture;
    std::string_view shortDate; // custom pattern
    std::string_view shortTime; // custom pattern
    std::string_view am;
    std::string_view pm;
    int yearOffset; // added to the year (the Thai solar calendar counts from 543 BC)
};

// Sorted by culture name. Besides the cultures of the game's locales, the common English regions, which an
// English locale follows when the device uses one of them.
constexpr CulturePatterns Cultures[] = {
    {"am", "d/M/yyyy", "h:mm tt", "\u1325\u12CB\u1275", "\u12A8\u1230\u12D3\u1275", 0},
    {"ar-EG", "dd/MM/yyyy", "hh:mm tt", "\u0635", "\u0645", 0},
    {"bg", "d.MM.yyyy '\u0433.'", "H:mm '\u0447.'", "", "", 0},
    {"ca", "d/M/yyyy", "H:mm", "a. m.", "p. m.", 0},
    {"cs", "dd.MM.yyyy", "H:mm", "dop.", "odp.", 0},
    {"cy", "dd/MM/yyyy", "HH:mm", "yb", "yh", 0},
    {"da", "dd-MM-yyyy", "HH:mm", "AM", "PM", 0},
    {"de", "dd.MM.yyyy", "HH:mm", "AM", "PM", 0},
    {"el", "d/M/yyyy", "h:mm tt", "\u03C0.\u03BC.", "\u03BC.\u03BC.", 0},
    {"en-AU", "d/MM/yyyy", "h:mm tt", "am", "pm", 0},
    {"en-CA", "yyyy-MM-dd", "h:mm tt", "a.m.", "p.m.", 0},
    {"en-GB", "dd/MM/yyyy", "HH:mm", "am", "pm", 0},
    {"en-IE", "dd/MM/yyyy", "HH:mm", "a.m.", "p.m.", 0},
    {"en-IN", "dd/MM/yyyy", "h:mm tt", "am", "pm", 0},
    {"en-NZ", "d/MM/yyyy", "h:mm tt", "am", "pm", 0},
    {"en-SG", "d/M/yyyy", "h:mm tt", "am", "pm", 0},
    {"en-US", "M/d/yyyy", "h:mm tt", "AM", "PM", 0},
    {"en-ZA", "yyyy/MM/dd", "HH:mm", "AM", "PM", 0},
    {"eo", "yyyy-MM-dd", "HH:mm", "atm", "ptm", 0},
    {"es-ES", "dd/MM/yyyy", "H:mm", "a. m.", "p. m.", 0},
    {"es-MX", "dd/MM/yyyy", "hh:mm tt", "a. m.", "p. m.", 0},
    {"fi", "d.M.yyyy", "H.mm", "ap.", "ip.", 0},
    {"fr", "dd/MM/yyyy", "HH:mm", "AM", "PM", 0},
    {"ga-IE", "dd/MM/yyyy", "HH:mm", "a.m.", "p.m.", 0},
    {"hi", "dd-MM-yyyy", "HH:mm", "am", "pm", 0},
    {"hr", "d.M.yyyy.", "H:mm", "AM", "PM", 0},
    {"hu", "yyyy. MM. dd.", "H:mm", "de.", "du.", 0},
    {"id", "dd/MM/yyyy", "HH.mm", "AM", "PM", 0},
    {"it", "dd/MM/yyyy", "HH:mm", "AM", "PM", 0},
    {"ja", "yyyy/MM/dd", "H:mm", "\u5348\u524D", "\u5348\u5F8C", 0},
    {"ko", "yyyy-MM-dd", "tt h:mm", "\uC624\uC804", "\uC624\uD6C4", 0},
    {"mi", "dd/MM/yyyy", "h:mm tt", "a.m.", "p.m.", 0},
    {"ms", "d/MM/yyyy", "h:mm tt", "PG", "PTG", 0},
    {"nl", "d-M-yyyy", "HH:mm", "a.m.", "p.m.", 0},
    {"nn-NO", "dd.MM.yyyy", "HH:mm", "f.m.", "e.m.", 0},
    {"no", "dd.MM.yyyy", "HH:mm", "a.m.", "p.m.", 0},
    {"pl", "dd.MM.yyyy", "HH:mm", "AM", "PM", 0},
    {"pt-BR", "dd/MM/yyyy", "HH:mm", "AM", "PM", 0},
    {"pt-PT", "dd/MM/yyyy", "HH:mm", "da manh\u00E3", "da tarde", 0},
    {"ru", "dd.MM.yyyy", "H:mm", "AM", "PM", 0},
    {"sk", "d. M. yyyy", "H:mm", "AM", "PM", 0},
    {"sr", "d.M.yyyy.", "H:mm", "\u043F.\u043F.", "\u043F.\u043F.", 0},
    {"sr-CS", "d.M.yyyy.", "H:mm", "AM", "PM", 0},
    {"sv-FI", "d.M.yyyy", "HH:mm", "fm", "em", 0},
    {"sv-SE", "yyyy-MM-dd", "HH:mm", "fm", "em", 0},
    {"tg", "dd.MM.yyyy", "H:mm", "AM", "PM", 0},
    {"th", "d/M/yyyy", "H:mm", "AM", "PM", 543},
    {"tr", "dd.MM.yyyy", "HH:mm", "\u00D6\u00D6", "\u00D6S", 0},
    {"uk", "dd.MM.yyyy", "H:mm", "\u0434\u043F", "\u043F\u043F", 0},
    {"yo", "d/M/yyyy", "h:mm tt", "\u00C0\u00E1r\u1ECD\u0300", "\u1ECC\u0300s\u00E1n", 0},
    {"zh-CN", "yyyy/M/d", "H:mm", "\u4E0A\u5348", "\u4E0B\u5348", 0},
    {"zh-HK", "d/M/yyyy", "H:mm", "\u4E0A\u5348", "\u4E0B\u5348", 0},
    {"zh-TW", "yyyy/M/d", "tt hh:mm", "\u4E0A\u5348", "\u4E0B\u5348", 0},
};

constexpr CulturePatterns Invariant = {"", "MM/dd/yyyy", "HH:mm", "AM", "PM", 0};

// Strictly ascending, so a duplicate name fails the build as well as a misplaced one. FindCulture
// depends on this order: a row out of place could be missed by the binary search.
constexpr bool CulturesSorted() {
    for (std::size_t i = 1; i < std::size(Cultures); ++i) {
        if (!(Cultures[i - 1].culture < Cultures[i].culture)) {
            return false;
        }
    }
    return true;
}
static_assert(CulturesSorted(), "the culture table is searched by halves");

const CulturePatterns* FindCulture(std::string_view name) {
    auto found = std::lower_bound(std::begin(Cultures), std::end(Cultures), name,
                                  [](const CulturePatterns& c, std::string_view n) { return c.culture < n; });
    // lower_bound stops at the first name not below the one sought, which need not be equal:
    // "de-AT" stops at "el". The comparison turns that into nullptr.
    if (found != std::end(Cultures) && found->culture == name) {
        return &*found;
    }
    return nullptr;
}

const CulturePatterns& PatternsFor(std::string_view culture) {
    if (const CulturePatterns* exact = FindCulture(culture)) {
        return *exact;
    }
    // Drops the region: "de-AT" has no row and takes that of "de". A language listed only with
    // regions has no row to fall back to, so "es-AR" gets Invariant.
    std::size_t dash = culture.find('-');
    if (dash != std::string_view::npos) {
        if (const CulturePatterns* language = FindCulture(culture.substr(0, dash))) {
            return *language;
        }
    }
    return Invariant;
}

// English in every locale; weekday names by contrast come from the string table.
constexpr std::string_view MonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                           "July",    "August",   "September", "October", "November", "December"};

void AppendNumber(std::string& out, long long value, int minDigits) {
    minDigits = std::clamp(minDigits, 1, 10);
    char buffer[32];
    bool negative = value < 0;
    // Negating as unsigned avoids overflow for the smallest long long. The minus sign is written
    // apart from the padding, so -5 with two digits gives "-05".
    unsigned long long magnitude = negative ? 0ull - static_cast<unsigned long long>(value) : value;
    std::snprintf(buffer, sizeof buffer, "%0*llu", minDigits, magnitude);
    if (negative) {
        out += '-';
    }
    out += buffer;
}

// The long time pattern: the short one with seconds after the minutes.
std::string WithSeconds(std::string_view shortTime) {
    std::string pattern(shortTime);
    std::size_t minutes = pattern.find("mm");
    if (minutes == std::string::npos) {
        return pattern;
    }
    // Reuses the character before the minutes: "H.mm" becomes "H.mm.ss" and "h:mm tt" becomes
    // "h:mm:ss tt". Anything but a colon or full stop gives a colon.
    char separator = minutes > 0 ? pattern[minutes - 1] : ':';
    if (separator != ':' && separator != '.') {
        separator = ':';
    }
    pattern.insert(minutes + 2, std::string(1, separator) + "ss");
    return pattern;
}

// Shared by all locales and read at each CultureName call, so a new value can show in the next
// date formatted.
std::string g_deviceCultureName;

} // namespace

void Locale::SetDeviceCultureName(std::string cultureName) {
    g_deviceCultureName = std::move(cultureName);
}

const std::string& Locale::DeviceCultureName() {
    return g_deviceCultureName;
}

std::string Locale::CultureName() const {
    std::string culture = id;
    std::replace(culture.begin(), culture.end(), '_', '-');
    // The table has no plain "ar" row, so without this Arabic would end up with Invariant.
    if (culture == "ar") {
        return "ar-EG";
    }
    const std::string& device = g_deviceCultureName;
    // With the id "en_US" a device set to "en-AU" gives day-first dates, while "de-DE" leaves
    // "en-US" in use. An id of plain "en" does not follow the device. The device name is not
    // normalised here and must use a dash.
    if (culture.rfind("en-", 0) == 0 && (device == "en" || device.rfind("en-", 0) == 0)) {
        return device;
    }
    return culture;
}

std::string Locale::FormatDate(const DateTime& dateTime) const {
    return FormatDateTime(dateTime, "d");
}

std::string Locale::FormatTime(const DateTime& dateTime) const {
    return FormatDateTime(dateTime, "t");
}

std::string Locale::FormatDateTime(const DateTime& dateTime) const {
    return FormatDateTime(dateTime, "g");
}

// Turns the code into a pattern, then walks the pattern from left to right. Each case writes its
// output and leaves in n the number of pattern bytes it used up. LocalizeDateText has the last
// word on the finished text.
std::string Locale::FormatDateTime(const DateTime& dateTime, std::string_view formatCode) const {
    const CulturePatterns& culture = PatternsFor(CultureName());
    std::string pattern;
    // Length alone tells a standard code from a custom pattern: "d" is the whole short date,
    // whereas "%d" is the day number.
    if (formatCode.size() == 1) {
        switch (formatCode[0]) {
        case 'd':
        case 'D':
            pattern = culture.shortDate;
            break;
        case 't':
            pattern = culture.shortTime;
            break;
        case 'T':
            pattern = WithSeconds(culture.shortTime);
            break;
        case 'G':
        case 'F':
            pattern = std::string(culture.shortDate) + " " + WithSeconds(culture.shortTime);
            break;
        case 's':
            pattern = "yyyy'-'MM'-'dd'T'HH':'mm':'ss";
            break;
        case 'u':
            pattern = "yyyy'-'MM'-'dd HH':'mm':'ss'Z'";
            break;
        default: // 'g', 'f' and codes without a pattern of their own
            pattern = std::string(culture.shortDate) + " " + std::string(culture.shortTime);
            break;
        }
    } else {
        pattern = formatCode;
    }

    std::string out;
    std::size_t i = 0;
    // Reads i by reference, so it measures the run of equal letters at the current position; the
    // result is at least 1.
    auto runLength = [&](char c) {
        std::size_t n = 1;
        while (i + n < pattern.size() && pattern[i + n] == c) {
            ++n;
        }
        return n;
    };
    int hour12 = dateTime.hour % 12 == 0 ? 12 : dateTime.hour % 12;
    std::string_view designator = dateTime.hour < 12 ? culture.am : culture.pm;
    while (i < pattern.size()) {
        char c = pattern[i];
        std::size_t n = 1;
        switch (c) {
        case 'd':
            n = runLength(c);
            if (n <= 2) {
                AppendNumber(out, dateTime.day, static_cast<int>(n));
            } else {
                // DayOfWeek counts from Sunday and the ids from Monday: Sunday 0 becomes 6, Monday
                // 1 becomes 0. Three or more letters all give the full name, taken from the
                // fallback locale if this one lacks it.
                out += GetString(StringIdOffset(StringId::MONDAY, (dateTime.DayOfWeek() + 6) % 7)).Text();
            }
            break;
        case 'M':
            n = runLength(c);
            if (n <= 2) {
                // The range test protects the array index; a month outside 1 to 12 prints nothing
                // as a name, though it still prints as a number.
                AppendNumber(out, dateTime.month, static_cast<int>(n));
            } else if (dateTime.month >= 1 && dateTime.month <= 12) {
                std::string_view month = MonthNames[dateTime.month - 1];
                out += n == 3 ? month.substr(0, 3) : month;
            }
            break;
        case 'y': {
            n = runLength(c);
            // With the Thai offset 2024 becomes 2567, shown as "2567" by yyyy and "67" by yy.
            long long year = static_cast<long long>(dateTime.year) + culture.yearOffset;
            if (n <= 2) {
                AppendNumber(out, ((year % 100) + 100) % 100, static_cast<int>(n));
            } else {
                AppendNumber(out, year, static_cast<int>(n));
            }
            break;
        }
        case 'h':
            n = runLength(c);
            AppendNumber(out, hour12, n >= 2 ? 2 : 1);
            break;
        case 'H':
            n = runLength(c);
            AppendNumber(out, dateTime.hour, n >= 2 ? 2 : 1);
            break;
        case 'm':
            n = runLength(c);
            AppendNumber(out, dateTime.minute, n >= 2 ? 2 : 1);
            break;
        case 's':
            n = runLength(c);
            AppendNumber(out, dateTime.second, n >= 2 ? 2 : 1);
            break;
        case 'f':
            n = runLength(c);
            out.append(std::min<std::size_t>(n, 7), '0'); // no fractions of a second
            break;
        case 'F':
        case 'z':
        case 'K':
            n = runLength(c); // nothing to show: no fractions, no time zone
            break;
        case 't':
            n = runLength(c);
            if (n == 1 && !designator.empty()) {
                // The first character, whole: designators are UTF-8.
                std::size_t end = 1;
                // Bytes of the form 10xxxxxx continue a UTF-8 character, so the cut falls just
                // before the next character begins.
                while (end < designator.size() && (static_cast<unsigned char>(designator[end]) & 0xC0) == 0x80) {
                    ++end;
                }
                out += designator.substr(0, end);
            } else {
                out += designator;
            }
            break;
        case '\'':
        case '"': {
            std::size_t close = pattern.find(c, i + 1);
            if (close == std::string::npos) {
                // An unclosed quote takes the rest of the pattern as text. The step then reaches
                // one past the end, which the min at the bottom of the loop corrects.
                close = pattern.size();
            }
            out.append(pattern, i + 1, close - i - 1);
            n = close - i + 1;
            break;
        }
        case '\\':
            // The next byte is copied as it is, even a field letter; a backslash at the very end
            // prints nothing.
            if (i + 1 < pattern.size()) {
                out += pattern[i + 1];
                n = 2;
            }
            break;
        case '%':
            break; // marks a one-letter custom pattern
        default:
            // Separators are copied as written, so a custom pattern with '/' keeps it in every
            // culture. Multi-byte characters pass through one byte at a time, unchanged.
            out += c;
            break;
        }
        i = std::min(pattern.size(), i + n);
    }
    out = LocalizeDateText(std::move(out));
    Veldra::Debug::Log("Locale: Formatted date in '{0}' as '{1}'.", id, out);
    return out;
}

// Arabic: the day-half letter moves to the front in its isolated form, where the font shapes it correctly.
std::string Locale::LocalizeDateText(std::string text) const {
    // Tests the raw id, not CultureName, so an id such as "ar-EG" keeps its text as formatted.
    if (id != "ar") {
        return text;
    }
    // Removes each occurrence of the letter, trims the spaces left at the ends and puts the
    // isolated form first, followed by one space. A date, a time and the letter thus become the
    // letter, the date and the time. Text without the letter is left alone.
    auto moveToFront = [&](std::string_view letter, std::string_view isolated) {
        std::size_t at = text.find(letter);
        if (at == std::string::npos) {
            return;
        }
        while (at != std::string::npos) {
            text.erase(at, letter.size());
            at = text.find(letter, at);
        }
        std::size_t first = text.find_first_not_of(' ');
        std::size_t last = text.find_last_not_of(' ');
        text = first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
        text = std::string(isolated) + " " + text;
    };
    // U+0645 and U+0635 are the afternoon and morning marks of the "ar-EG" row, and the second
    // arguments are their isolated forms. A change to the marks in that row has to be repeated
    // here.
    moveToFront("\u0645", "\uFEE1");
    moveToFront("\u0635", "\uFEB9");
    return text;
}
