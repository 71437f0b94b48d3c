#include "platform/StartProgram.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace platform {

// posix_spawn, not fork: the synthesiser runs threads, and a forked copy of the game must do
// nothing but exec.
bool StartProgram(const QString& path) {
    if (!QDir::isAbsolutePath(path) || path.contains(QChar(u'\0'))) {
        return false;
    }
    QByteArray file = QFile::encodeName(path);
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    if (posix_spawn_file_actions_init(&actions) != 0) {
        return false;
    }
    if (posix_spawnattr_init(&attributes) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return false;
    }
    sigset_t none, pipe;
    sigemptyset(&none);
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    // Its own session, no signal blocked, and a SIGPIPE the game may ignore back to normal.
    const bool prepared =
        posix_spawn_file_actions_addclosefrom_np(&actions, 3) == 0 &&
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK |
                                                  POSIX_SPAWN_SETSIGDEF) == 0 &&
        posix_spawnattr_setsigmask(&attributes, &none) == 0 &&
        posix_spawnattr_setsigdefault(&attributes, &pipe) == 0;
    pid_t pid = 0;
    char* argv[] = {file.data(), nullptr};
    const bool started =
        prepared && posix_spawn(&pid, file.constData(), &actions, &attributes, argv, environ) == 0;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (started) {
        // Nobody waits for the program; this thread reaps it when it ends.
        std::thread([pid] {
            while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    }
    return started;
}

} // namespace platform
