#pragma once
// One frame of the application as the host runs it: the engine's frame clock, the fixed step, update, late update
// and the end of the frame.

#include "app/Main.h"
#include "engine/Engine.h"

inline void RunMainFrame(Main& main, float dt = 1.0f / 60.0f) {
    Engine::Get().Time().BeginFrame(dt);
    main.FixedUpdate();
    main.Update();
    main.LateUpdate();
    main.EndOfFrame();
}
