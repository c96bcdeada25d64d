/*
 * Pairs each enumeration with an EnumInfo specialization that lists its values beside their names
 * in text form. The spelling in a table is what a locale file has to contain, so renaming an entry
 * there changes the file format. A new enumerator needs its own table row as well, since the
 * compiler does not report one left out.
 */
#pragma once
// The small enumerations a locale is described by: text direction, digit grouping, first day of the week and the
// plural rule family. Locale files name them exactly as in the tables below.

#include "engine/EnumTable.h"

#include <cstdint>

enum class TextDirection : std::int32_t { LEFT_TO_RIGHT = 0, RIGHT_TO_LEFT = 1 };

enum class DigitGrouping : std::int32_t {
    COMMA_THOUSANDS = 0,         // 1,234,567
    SPACE_THOUSANDS = 1,         // 1 234 567
    PERIOD_THOUSANDS = 2,        // 1.234.567
    // Groups hold four digits instead of three.
    COMMA_TEN_THOUSANDS = 3,     // 123,4567
    // Only the last group has three digits; those to its left have two.
    COMMA_THOUSANDS_HUNDREDS = 4 // 12,34,567
};

enum class StartOfWeek : std::int32_t { SUNDAY = 0, MONDAY = 1 };

// Which plural variant of a text a count selects; see Locale::GetPluralVariant.
enum class PluralForm : std::int32_t {
    Asian = 0,
    Latin = 1,
    French = 2,
    Czech = 3,
    Polish = 4,
    Serbian = 5,
    Romanian = 6,
    Ukrainian = 7,
    Welsh = 8,
    Russian = 9,
    Slovenian = 10,
    Gaelic = 11,
    Arabic = 12
};

// `isFlags` is false in all four tables because a locale has exactly one of the values, not a
// combination.
template <> struct EnumInfo<TextDirection> {
    static constexpr bool isFlags = false;
    static constexpr EnumEntry<TextDirection> entries[] = {{TextDirection::LEFT_TO_RIGHT, "LEFT_TO_RIGHT"},
                                                           {TextDirection::RIGHT_TO_LEFT, "RIGHT_TO_LEFT"}};
};

template <> struct EnumInfo<DigitGrouping> {
    static constexpr bool isFlags = false;
    static constexpr EnumEntry<DigitGrouping> entries[] = {
        {DigitGrouping::COMMA_THOUSANDS, "COMMA_THOUSANDS"},
        {DigitGrouping::SPACE_THOUSANDS, "SPACE_THOUSANDS"},
        {DigitGrouping::PERIOD_THOUSANDS, "PERIOD_THOUSANDS"},
        {DigitGrouping::COMMA_TEN_THOUSANDS, "COMMA_TEN_THOUSANDS"},
        {DigitGrouping::COMMA_THOUSANDS_HUNDREDS, "COMMA_THOUSANDS_HUNDREDS"}};
};

template <> struct EnumInfo<StartOfWeek> {
    static constexpr bool isFlags = false;
    static constexpr EnumEntry<StartOfWeek> entries[] = {{StartOfWeek::SUNDAY, "SUNDAY"},
                                                         {StartOfWeek::MONDAY, "MONDAY"}};
};

// These names are in mixed case, unlike the upper-case ones in the tables above.
template <> struct EnumInfo<PluralForm> {
    static constexpr bool isFlags = false;
    static constexpr EnumEntry<PluralForm> entries[] = {
        {PluralForm::Asian, "Asian"},       {PluralForm::Latin, "Latin"},         {PluralForm::French, "French"},
        {PluralForm::Czech, "Czech"},       {PluralForm::Polish, "Polish"},       {PluralForm::Serbian, "Serbian"},
        {PluralForm::Romanian, "Romanian"}, {PluralForm::Ukrainian, "Ukrainian"}, {PluralForm::Welsh, "Welsh"},
        {PluralForm::Russian, "Russian"},   {PluralForm::Slovenian, "Slovenian"}, {PluralForm::Gaelic, "Gaelic"},
        {PluralForm::Arabic, "Arabic"}};
};
