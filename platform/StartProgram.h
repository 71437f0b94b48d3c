#pragma once
// Starts another program, such as the machine's system-information program.

#include <QString>

namespace platform {

// Starts the program at `path` on its own, without a shell and without waiting for it; false
// when it cannot be started. Only an absolute path is started: a bare or relative name would
// run whatever lies in the folder the game was started from. The program gets the game's
// standard input, output and error and none of its other files or sockets, and runs in a
// session of its own; the game reaps it when it ends.
bool StartProgram(const QString& path);

} // namespace platform
