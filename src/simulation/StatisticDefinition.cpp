/*
 * Turns a statistic's raw value into display text, and that text into its descriptor.
 * DescriptorKey calls ValueText, which writes its digits through FixedText, so the number looks
 * the same alone and beside its unit word.
 */
#include "simulation/StatisticDefinition.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

// Fixed-point in the C locale, rounded half to even on the value's exact binary expansion.
std::string FixedText(double value, int decimals) {
    char buffer[400]; // room for any double written out in full
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    // to_chars writes no terminating zero, so the string is built from the end pointer it returns.
    return result.ec == std::errc() ? std::string(buffer, result.ptr) : std::string("0");
}

} // namespace

// Decimals are held to 0 to 9 and a negative smoothing size becomes 0.
StatisticDefinition::StatisticDefinition(bool visible, StringId labelId, StringId descriptorId, int decimals,
                                         int smoothing, AggregationType aggregationType, StatisticUnit valueUnit)
    : isVisible(visible), label(labelId), descriptor(descriptorId), decimalPlaces(std::clamp(decimals, 0, 9)),
      smoothingSize(std::max(0, smoothing)), aggregation(aggregationType), unit(valueUnit) {}

void StatisticDefinition::ShareAxisWithStatistic(Statistic statistic) {
    sharedAxes.push_back(statistic);
}

bool StatisticDefinition::DoesShareAxisWithStatistic(Statistic statistic) const {
    return std::find(sharedAxes.begin(), sharedAxes.end(), statistic) != sharedAxes.end();
}

std::string StatisticDefinition::ValueText(float value) const {
    // Replacing NaN and infinities first keeps the cast to int below defined.
    const double v = std::isfinite(value) ? static_cast<double>(value) : 0.0;
    if (unit == StatisticUnit::TIME) {
        const double whole = std::floor(v);
        // For 1.5 the fraction gives 30 seconds, hence "1:30".
        const int seconds = std::min(59, static_cast<int>(std::floor((v - whole) * 60.0)));
        std::string text = FixedText(whole, 0);
        text += ':';
        if (seconds < 10) {
            text += '0';
        }
        text += std::to_string(seconds);
        return text;
    }
    std::string text = FixedText(v, decimalPlaces);
    // Zeros are dropped only after a point, so "100" stays whole while "3.00" shrinks to "3." and
    // then "3".
    if (text.find('.') != std::string::npos) {
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.') {
            text.pop_back();
        }
    }
    return text;
}

// The key takes the raw value beside the formatted text, so rounding for display does not alter
// the number it is given.
StringKey StatisticDefinition::DescriptorKey(float value) const {
    return StringKey(descriptor, value, MakeStringParameters({{StringParameterId::NUM, ValueText(value)}}));
}
