#pragma once
// Raised by the unchecked readers of built-in content (FromJSON) on a missing required key or a bad name.
// The database loaders catch it at their entry, log it and go on with the next item.

#include <stdexcept>
#include <string>

class ContentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
