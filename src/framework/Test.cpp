/*
 * Logs a fixed line at info level when a click arrives.
 */
#include "framework/Test.h"

#include "engine/Engine.h"

void Test::OnPointerClick(const FTouch&) {
    Engine::Get().Log().Info("aaa");
}
