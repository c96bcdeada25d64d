/*
 * Reads the environment anew at each call; a value with "://" anywhere in it counts as naming its
 * scheme.
 */
#include "platform/WebService.h"

#include <cstdlib>

std::string WebService::BaseAddress() {
    const char* configured = std::getenv("QUELMIR_API_HOST");
    if (configured == nullptr || *configured == '\0') {
        return {};
    }
    std::string value = configured;
    return value.find("://") != std::string::npos ? value : "https://" + value;
}
