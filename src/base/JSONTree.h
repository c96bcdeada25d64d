#pragma once
// The JSON layer with the whole parser library, for the few files that build or walk a raw tree (JSON::Tree,
// Raw(), FromTree, the Merge steps). Everything else includes base/JSON.h, which only declares the tree type.

#include "base/JSON.h"

#include <nlohmann/json.hpp>
