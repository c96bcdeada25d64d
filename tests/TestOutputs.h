#pragma once
// Where tests leave files behind for a look (a rendered recording, say): a folder of the build, never a tracked
// one, so that a test run changes nothing of the sources.

#include <filesystem>

// <build>/test-output (TestPaths.cpp knows the build folder).
std::filesystem::path TestOutputRoot();
