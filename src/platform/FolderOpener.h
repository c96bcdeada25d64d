#pragma once
// Shows a folder in the desktop's file browser: the desktop's own opener ("xdg-open") is started with the folder
// as its one argument, never through a shell, so that no character of the path is read as a command. The call
// does not wait for the browser; the opener's process is reaped on a thread of its own. Tests put a handler of
// their own in its place and take it out again. Main thread only.

#include <functional>
#include <string>

namespace FolderOpener {

// True when the opener was started (or the handler took the folder).
using Handler = std::function<bool(const std::string& folder)>;

bool Open(const std::string& folder);
// Puts `handler` in place (null: the desktop's opener again) and answers the one it replaced.
Handler SetHandler(Handler handler);
// Whether a handler is in place (the tests' global state).
bool HasHandler();

// Starts `program` (searched on PATH) with the single argument `argument`, stdin from /dev/null; false when it
// could not be started. Nothing is read by a shell.
bool Spawn(const char* program, const std::string& argument);

} // namespace FolderOpener
