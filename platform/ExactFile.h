#pragma once
// Whether a file of an exact name exists, letter case included, even on a file system that
// ignores case: the music files and the system-information program count only under their
// own names.

#include <QString>

namespace platform {

// True when `path` is a regular file (or a link to one) whose name in its folder is exactly
// the last part of `path`.
bool FileExistsExact(const QString& path);

} // namespace platform
