#include "platform/ExactFile.h"

#include <QDir>
#include <QFileInfo>

namespace platform {

bool FileExistsExact(const QString& path) {
    const QFileInfo info(path);
    // The folder is listed only for a file that is there: a missing one costs one look-up.
    if (!info.isFile()) {
        return false;
    }
    return QDir(info.absolutePath())
        .entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort)
        .contains(info.fileName(), Qt::CaseSensitive);
}

} // namespace platform
