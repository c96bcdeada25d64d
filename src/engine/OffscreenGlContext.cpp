/*
 * Brings up SDL video, a hidden window and a GL context in that order, each step depending on the
 * one before, and the destructor undoes in reverse whichever steps succeeded.
 */
#include "engine/OffscreenGlContext.h"

#include <SDL.h>

#include <cstdlib>

OffscreenGlContext::OffscreenGlContext(int width, int height) {
    if (!std::getenv("SDL_VIDEODRIVER")) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        return;
    }
    started = true;
    // SDL applies these attributes to windows and contexts made afterwards, so they come before
    // SDL_CreateWindow.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8); // the masks' marks
    window = SDL_CreateWindow("offscreen", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (window) {
        context = SDL_GL_CreateContext(window);
    }
}

OffscreenGlContext::~OffscreenGlContext() {
    if (context) {
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context));
    }
    if (window) {
        SDL_DestroyWindow(window);
    }
    if (started) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}
