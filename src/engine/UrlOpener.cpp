/*
 * Checks an address, then passes it to the replacement handler if one is set, else to SDL.
 */
#include "engine/UrlOpener.h"

#include "engine/Engine.h"

#include <SDL.h>

#include <string_view>

namespace {

UrlOpener::Handler& Current() {
    static UrlOpener::Handler handler;
    return handler;
}

} // namespace

bool UrlOpener::IsOpenable(const std::string& url) {
    constexpr std::string_view Scheme = "https://";
    // The bare scheme is refused too, hence <= and not <.
    if (url.size() <= Scheme.size() || url.compare(0, Scheme.size(), Scheme) != 0) {
        return false;
    }
    for (const char c : url) {
        // Where char is signed, UTF-8 bytes from 0x80 up are negative and would be refused here
        // without the cast.
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F) {
            return false;
        }
    }
    return true;
}

bool UrlOpener::Open(const std::string& url) {
    if (!IsOpenable(url)) {
        Engine::Get().Log().Warning("UrlOpener: Not opening '" + url + "', which is no https address.");
        return false;
    }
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
