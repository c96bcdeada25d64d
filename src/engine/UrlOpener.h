#pragma once
// Opens a web address in the system's browser (SDL_OpenURL). Tests put a handler of their own in its place and
// take it out again. Main thread only.

#include <functional>
#include <string>

namespace UrlOpener {

// True when the browser was asked to open the address.
using Handler = std::function<bool(const std::string& url)>;

bool Open(const std::string& url);
// Puts `handler` in place (null: the system's browser again) and answers the one it replaced.
Handler SetHandler(Handler handler);

} // namespace UrlOpener
