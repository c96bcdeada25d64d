/*
 * Formats a configuration as text, with the direction by name and the platform as a number.
 */
#include "content/LinkStopConfiguration.h"

#include "base/Format.h"

std::string LinkStopConfiguration::ToString() const {
    return Veldra::FormatV("[LinkStopConfiguration: Direction={0}, Platform={1}]", EnumName(direction), platform);
}
