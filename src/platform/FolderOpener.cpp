/*
 * Opens a folder through a replaceable handler or, when none is set, by starting "xdg-open" as a
 * child process. Open chooses between the two on every call, so a handler set or removed takes
 * effect at the next one. Spawn reports only whether the process started: what the opener does
 * afterwards, including its exit status, does not reach the caller.
 */
#include "platform/FolderOpener.h"

#include "base/Debug.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <thread>

extern char** environ;

namespace {

FolderOpener::Handler& Current() {
    static FolderOpener::Handler handler;
    return handler;
}

} // namespace

bool FolderOpener::Spawn(const char* program, const std::string& argument) {
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) {
        return false;
    }
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // argv is built from copies: posix_spawnp takes non-const strings.
    std::string name = program;
    // The copies live until this function returns, which outlasts the spawn call that reads them.
    std::string arg = argument;
    char* argv[] = {name.data(), arg.data(), nullptr};
    pid_t pid = 0;
    const int result = posix_spawnp(&pid, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns the error number itself, so the message is made from result and not
    // from errno.
    if (result != 0) {
        Veldra::Debug::LogWarning("FolderOpener: Could not start {0}: {1}", std::string(program),
                                  std::string(std::strerror(result)));
        return false;
    }
    // The opener hands the folder to the file browser and ends; its exit is collected off the main thread.
    std::thread([pid] {
        int status = 0;
        // A signal can interrupt the wait, which is then repeated; a child that is not waited for
        // would stay behind as a zombie.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

bool FolderOpener::Open(const std::string& folder) {
    if (Current()) {
        return Current()(folder);
    }
    return Spawn("xdg-open", folder);
}

FolderOpener::Handler FolderOpener::SetHandler(Handler handler) {
    Handler previous = std::move(Current());
    Current() = std::move(handler);
    return previous;
}

bool FolderOpener::HasHandler() {
    return static_cast<bool>(Current());
}
