#pragma once
// The tests' name for the engine's pause of the leak checker.
#include "engine/LeakCheckPause.h"
