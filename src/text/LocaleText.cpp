// Locale: case endings of names and the line-break tokenizer.
#include "text/Locale.h"

#include "base/Utf8.h"

#include <climits>

namespace {

// The size test comes first because the unsigned subtraction would wrap for a text shorter than
// the suffix.
bool EndsWith(const std::u32string& text, std::u32string_view suffix) {
    return text.size() >= suffix.size() && std::u32string_view(text).substr(text.size() - suffix.size()) == suffix;
}

// Croatian and Serbian in Latin script.
std::u32string CroatianDative(std::u32string noun) {
    // back() needs a non-empty noun, which Apply ensures for every ending function here. `last`
    // refers into the noun, so assigning to it replaces the final letter: "Marko" becomes "Marku",
    // "Ana" becomes "Ani", while "Zagreb" grows to "Zagrebu".
    char32_t& last = noun.back();
    if (last == U'o') {
        last = U'u';
    } else if (last == U'a') {
        last = U'i';
    } else {
        noun += U'u';
    }
    return noun;
}

std::u32string CroatianLocative(std::u32string noun) {
    if (noun.size() > 1 && EndsWith(noun, U"in")) {
        noun.resize(noun.size() - 2);
        noun += U"nom";
    }
    return noun;
}

// Serbian in Cyrillic script.
std::u32string SerbianDative(std::u32string noun) {
    char32_t& last = noun.back();
    // A Latin a is accepted like the Cyrillic one, but the replacement is Cyrillic in either case.
    if (last == U'a' || last == U'\u0430') {
        last = U'\u0438';
    } else if (last == U'o' || last == U'\u043E') { // a Latin or a Cyrillic o
        last = U'\u0443';
    } else {
        noun += U'\u0443';
    }
    return noun;
}

std::u32string SerbianLocative(std::u32string noun) {
    if (EndsWith(noun, U"\u0438\u043D")) {
        noun.resize(noun.size() - 2);
        noun += U"\u043D\u043E\u043C";
    }
    return noun;
}

// Works in two steps: a short final vowel is lengthened, then the suffix is chosen by the first
// vowel. "Baja" becomes "Bajá" and then "Bajában"; "Eger" becomes "Egerben".
std::u32string HungarianDative(std::u32string noun) {
    static constexpr std::u32string_view shortVowels = U"aeiouöü";
    static constexpr std::u32string_view longVowels = U"áéíóúőű";
    char32_t& last = noun.back();
    // The two strings run in parallel, so the position in one is the position in the other; keep
    // them the same length and order.
    std::size_t at = shortVowels.find(last);
    if (at != std::u32string_view::npos) {
        last = longVowels[at];
    }
    static constexpr std::u32string_view vowels = U"aáeéiíoöóőuüúű";
    static constexpr std::u32string_view frontVowels = U"eéuüúű";
    bool front = false;
    for (char32_t c : noun) {
        // Lower-cased for the test only, so that a capital first vowel counts too.
        char32_t lower = Utf8::ToLower(c);
        if (vowels.find(lower) != std::u32string_view::npos) {
            front = frontVowels.find(lower) != std::u32string_view::npos;
            break;
        }
    }
    // A noun without any listed vowel also takes "ban".
    noun += front ? U"ben" : U"ban";
    return noun;
}

// Serves as both dative and locative. The last letter is tried first, then the endings "ka" and
// "na"; anything else comes back unchanged. "Lublin" becomes "Lublinie", "Polka" becomes "Polce".
std::u32string PolishCase(std::u32string noun) {
    char32_t last = noun.back();
    switch (last) {
    case U'g':
    case U'k':
    case U'l':
    case U'\u017C': // ż
        return noun + U"u";
    case U'm':
    case U'n':
        return noun + U"ie";
    case U'r':
        return noun + U"ze";
    case U'y':
        return noun + U"m";
    default:
        break;
    }
    if (noun.size() >= 2 && EndsWith(noun, U"ka")) {
        noun.resize(noun.size() - 2);
        return noun + U"ce";
    }
    if (noun.size() >= 2 && EndsWith(noun, U"na")) {
        noun.resize(noun.size() - 2);
        return noun + U"nej";
    }
    return noun;
}

std::u32string FinnishIllative(std::u32string noun) {
    if (noun.size() <= 1) {
        return noun;
    }
    static constexpr std::u32string_view vowels = U"aäeioöuy";
    char32_t last = noun.back();
    // A final vowel is doubled before the n: "Oulu" becomes "Ouluun". Apart from "er", which takes
    // "iin", consonant endings stay unchanged.
    if (vowels.find(last) != std::u32string_view::npos) {
        noun += last;
        noun += U'n';
        return noun;
    }
    if (EndsWith(noun, U"er")) {
        noun += U"iin";
    }
    return noun;
}

using Ending = std::u32string (*)(std::u32string);

// The endings work on code points, so the last element is a whole letter and not one byte of a
// UTF-8 sequence. Returning early on an empty noun protects their calls to back(); a null ending
// means the language has no rule.
std::string Apply(std::string_view noun, Ending ending) {
    if (noun.empty() || !ending) {
        return std::string(noun);
    }
    return Utf8::FromCodePoints(ending(Utf8::ToCodePoints(noun)));
}

// Applies an ending to each word separated by single spaces; runs of spaces stay as they are.
std::string ApplyPerWord(std::string_view noun, Ending ending) {
    std::string out;
    std::size_t start = 0;
    while (true) {
        std::size_t space = noun.find(' ', start);
        std::string_view word =
            noun.substr(start, space == std::string_view::npos ? noun.size() - start : space - start);
        // "Nowy Targ" becomes "Nowym Targu". Between two adjacent spaces the word is empty and
        // Apply returns it as it is.
        out += Apply(word, ending);
        if (space == std::string_view::npos) {
            break;
        }
        out += ' ';
        start = space + 1;
    }
    return out;
}

// Serbian in Latin script: its locale file is "sr_CS"; "sr@latin" is the same language under its other id.
bool IsSerbianLatin(std::string_view id) {
    return id == "sr@latin" || id == "sr_CS";
}

Ending DativeOf(std::string_view id) {
    if (id == "hr" || IsSerbianLatin(id)) {
        return CroatianDative;
    }
    if (id == "sr") {
        return SerbianDative;
    }
    if (id == "hu") {
        return HungarianDative;
    }
    if (id == "pl") {
        return PolishCase;
    }
    return nullptr;
}

// Hungarian has a dative rule but none here, so its nouns pass through the locative unchanged.
Ending LocativeOf(std::string_view id) {
    if (id == "hr" || IsSerbianLatin(id)) {
        return CroatianLocative;
    }
    if (id == "sr") {
        return SerbianLocative;
    }
    if (id == "pl") {
        return PolishCase;
    }
    return nullptr;
}

bool Contains(const std::u32string& set, char32_t c) {
    return set.find(c) != std::u32string::npos;
}

} // namespace

std::string Locale::ChangeEndingToDative(std::string_view noun) const {
    return Apply(noun, DativeOf(id));
}

std::string Locale::ChangeEndingToLocative(std::string_view noun) const {
    return Apply(noun, LocativeOf(id));
}

std::string Locale::ChangeEndingToIllative(std::string_view noun) const {
    return Apply(noun, id == "fi" ? FinnishIllative : nullptr);
}

// Only Polish inflects every word. Elsewhere the whole text counts as one noun and just its end
// changes: in "hr", "Novi Beograd" becomes "Novi Beogradu".
std::string Locale::DativeFormat(std::string_view noun) const {
    return id == "pl" ? ApplyPerWord(noun, PolishCase) : ChangeEndingToDative(noun);
}

std::string Locale::LocativeFormat(std::string_view noun) const {
    return id == "pl" ? ApplyPerWord(noun, PolishCase) : ChangeEndingToLocative(noun);
}

std::string Locale::IllativeFormat(std::string_view noun) const {
    return ChangeEndingToIllative(noun);
}

// ---- line breaking ----

bool Locale::MayBreakBetween(char32_t last, char32_t next) const {
    // One failed condition is enough to forbid the break. Runs of digits or of Latin letters
    // therefore stay whole inside text that otherwise breaks between characters.
    return !Contains(cannotEndChars, last) && !Contains(cannotStartChars, next) && !Contains(cannotSplitChars, last) &&
           !Contains(cannotSplitChars, next) && !(Utf8::IsNumber(last) && Utf8::IsNumber(next)) &&
           !(IsLatin(last) && IsLatin(next));
}

// `nextCharIndex` is a byte offset, read as the start and set to the end of the token. The
// returned view points into the caller's text and copies nothing.
std::string_view Locale::GetNextToken(std::string_view text, int& nextCharIndex) const {
    // Cut so that the end offset fits the int it is returned in.
    if (text.size() > static_cast<std::size_t>(INT_MAX)) {
        text = text.substr(0, static_cast<std::size_t>(INT_MAX));
    }
    if (nextCharIndex < 0) {
        nextCharIndex = 0;
    }
    std::size_t start = static_cast<std::size_t>(nextCharIndex);
    if (start >= text.size()) {
        return {};
    }
    std::size_t end = start;
    if (!LineBreakRule()) {
        while (end < text.size()) {
            char c = text[end];
            // The separator is neither consumed nor returned. A call that starts on one gives an
            // empty view and leaves the index in place, so the caller has to step over it.
            if (c == ' ' || c == '\n') {
                break;
            }
            Utf8::Decode(text, end);
            // A hyphen stays with the text before it: "well-known word" gives "well-", then
            // "known", then an empty view at the space, offset 10.
            if (c == '-') {
                break;
            }
        }
    } else {
        // The first character is taken without a test, so the token is never empty here.
        char32_t last = Utf8::Decode(text, end);
        while (end < text.size()) {
            // Decoded through a separate offset, so that `end` still lies before `next` when the
            // break is allowed.
            std::size_t after = end;
            char32_t next = Utf8::Decode(text, after);
            if (MayBreakBetween(last, next)) {
                break;
            }
            last = next;
            end = after;
        }
    }
    nextCharIndex = static_cast<int>(end);
    return text.substr(start, end - start);
}
