#pragma once
// Opens a web address in the system's browser (SDL_OpenURL): the one way every screen opens an outside address.
// Only an https address is opened (other schemes, a file, a program's own scheme, are refused with a log line),
// whether it comes from a setting, the content or the network. Tests put a handler of their own in place of the
// browser and take it out again; the refusal comes before it. Main thread only.

#include <functional>
#include <string>

namespace UrlOpener {

// True when the browser was asked to open the address.
using Handler = std::function<bool(const std::string& url)>;

bool Open(const std::string& url);
// "https://" and something after it, with no space or control character.
bool IsOpenable(const std::string& url);
// Puts `handler` in place (null: the system's browser again) and answers the one it replaced.
Handler SetHandler(Handler handler);

} // namespace UrlOpener
