#pragma once
// The scripts of tests/play/ read and parsed as the headless player takes them.

#include "play/ScriptedGame.h"

#include "TestSupport.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

// tests/play/<name> parsed; an empty script (and a failed expectation) when it does not parse.
inline PlayScript LoadPlayScript(const std::string& name) {
    std::ifstream file(TestSourceRoot() / "tests/play" / name);
    std::stringstream text;
    text << file.rdbuf();
    std::string error;
    std::optional<PlayScript> script = PlayScript::Parse(text.str(), error);
    EXPECT_TRUE(script) << name << ": " << error;
    return script ? *script : PlayScript{};
}
