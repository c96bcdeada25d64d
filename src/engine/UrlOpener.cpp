#include "engine/UrlOpener.h"

#include <SDL.h>

namespace {

UrlOpener::Handler& Current() {
    static UrlOpener::Handler handler;
    return handler;
}

} // namespace

bool UrlOpener::Open(const std::string& url) {
    if (Current()) {
        return Current()(url);
    }
    return SDL_OpenURL(url.c_str()) == 0;
}

UrlOpener::Handler UrlOpener::SetHandler(Handler handler) {
    Handler previous = std::move(Current());
    Current() = std::move(handler);
    return previous;
}
