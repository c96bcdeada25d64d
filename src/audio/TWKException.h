#pragma once
// The audio engine's failure: a message and nothing else.

#include <stdexcept>
#include <string>

namespace Tonwerk {

class TWKException : public std::runtime_error {
public:
    explicit TWKException(const std::string& message) : std::runtime_error(message) {}
};

} // namespace Tonwerk
