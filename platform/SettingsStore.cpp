#include "platform/SettingsStore.h"

#include "platform/IniText.h"
#include "platform/RegularFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace platform {

namespace {

// Writers wait this long for one another; a lock held longer is a failure of the write.
constexpr auto LockWait = std::chrono::seconds(2);

StoreResult failure(QString description) {
    StoreResult r;
    r.ok = false;
    r.error = std::move(description);
    return r;
}

QString systemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

QByteArray nativePath(const QString& path) {
    return QFile::encodeName(path);
}

QString damagedText(const QString& file, const QString& keptAs) {
    return QStringLiteral("The settings file %1 is damaged: it is not an INI file. The next save "
                          "keeps it as %2.")
        .arg(file, keptAs);
}

// Where a damaged file is kept: <file>.damaged, or the first free <file>.damaged.N.
QString damagedName(const QString& file) {
    const QString base = file + QStringLiteral(".damaged");
    QString name = base;
    struct stat st;
    for (int n = 1; ::lstat(nativePath(name).constData(), &st) == 0; ++n)
        name = base + QLatin1Char('.') + QString::number(n);
    return name;
}

// The whole file in one read. A path that is not a regular file (a folder, a pipe, a device)
// is refused: reading it could take for ever.
struct FileRead {
    enum class Kind { Missing, Read, Failed } kind = Kind::Missing;
    QByteArray bytes;
    bool notRegular = false; // Failed: not a regular file
    int error = 0;           // Failed otherwise: errno
    mode_t mode = 0;
};

FileRead readFile(const QString& file) {
    FileRead r;
    const RegularFileRead read = ReadRegularFile(nativePath(file).constData());
    switch (read.status) {
    case RegularFileRead::Status::Missing:
        return r;
    case RegularFileRead::Status::Read:
        r.kind = FileRead::Kind::Read;
        r.bytes = QByteArray::fromStdString(read.bytes);
        r.mode = read.mode;
        return r;
    case RegularFileRead::Status::NotRegular:
    case RegularFileRead::Status::TooBig: // no bound is given: it never comes
        r.kind = FileRead::Kind::Failed;
        r.notRegular = true;
        return r;
    case RegularFileRead::Status::Failed:
        break;
    }
    r.kind = FileRead::Kind::Failed;
    r.error = read.error;
    return r;
}

FileRead failedRead(int error) {
    FileRead r;
    r.kind = FileRead::Kind::Failed;
    r.error = error;
    return r;
}

// A failed read, for a load.
QString cannotRead(const QString& file, const FileRead& r) {
    return r.notRegular ? QStringLiteral("Cannot read the settings file %1: it is not a regular "
                                         "file.")
                              .arg(file)
                        : QStringLiteral("Cannot read the settings file %1: %2.")
                              .arg(file, systemError(r.error));
}

// A failed read, as the reason why a write cannot be done.
QString unreadable(const FileRead& r) {
    return r.notRegular ? QStringLiteral("it is not a regular file")
                        : QStringLiteral("it cannot be read (%1)").arg(systemError(r.error));
}

// The file that a settings path stands for: the path itself, or the file its symbolic link
// names (followed link by link), so that a write replaces that file and the link stays.
struct Linked {
    QString file;
    int error = 0; // ELOOP: the links go round in a circle, or too deep
};

Linked linkedFile(const QString& path) {
    QString file = path;
    for (int hops = 0;; ++hops) {
        struct stat st;
        if (::lstat(nativePath(file).constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            return {file};
        if (hops == 40)
            return {QString(), ELOOP};
        QByteArray target(PATH_MAX, '\0');
        const ssize_t n = ::readlink(nativePath(file).constData(), target.data(), target.size());
        if (n < 0 || n == target.size())
            return {file}; // gone meanwhile, or too long: the open says what is wrong
        target.truncate(n);
        const QString named = QFile::decodeName(target);
        file = named.startsWith(QLatin1Char('/'))
                   ? named
                   : QFileInfo(file).path() + QLatin1Char('/') + named;
        // Its folder by its own name, so that "../" in a link reads as the system reads it.
        const QFileInfo info(file);
        if (char* real = ::realpath(nativePath(info.path()).constData(), nullptr)) {
            file = QFile::decodeName(real) + QLatin1Char('/') + info.fileName();
            std::free(real);
        }
    }
}

// Every byte written, or errno.
int writeAll(int fd, const QByteArray& bytes) {
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t put = ::write(fd, p, static_cast<size_t>(left));
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0)
            return errno;
        if (put == 0)
            return ENOSPC;
        p += put;
        left -= put;
    }
    return 0;
}

// Why a write of the file did not happen: errno, and whether it was the folder that refused the
// new file (or its rename) rather than the new file that could not be written whole.
struct WriteError {
    int error = 0;
    bool byFolder = false;
    explicit operator bool() const { return error != 0; }
};

// A new file with exactly `bytes`, on the disk when this returns.
WriteError writeNewFile(const QString& path, const QByteArray& bytes, mode_t mode) {
    const int fd =
        ::open(nativePath(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return {errno, true};
    int error = 0;
    if (mode != 0 && ::fchmod(fd, mode & 07777) != 0)
        error = errno;
    if (error == 0)
        error = writeAll(fd, bytes);
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0)
        ::unlink(nativePath(path).constData());
    return {error, false};
}

// The file replaced whole by `bytes`: written beside it, in its own folder, under a fixed name
// (so that a killed write leaves at most that one file, which the next write clears), then
// renamed over it.
WriteError replaceFile(const QString& file, const QByteArray& bytes, mode_t mode) {
    const QString temporary = file + QStringLiteral(".new");
    ::unlink(nativePath(temporary).constData());
    if (const WriteError e = writeNewFile(temporary, bytes, mode))
        return e;
    if (::rename(nativePath(temporary).constData(), nativePath(file).constData()) != 0) {
        const int error = errno;
        ::unlink(nativePath(temporary).constData());
        return {error, true};
    }
    // The rename itself reaches the disk with the folder.
    const int dir =
        ::open(nativePath(QFileInfo(file).path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return {};
}

QString folderNotWritable(const QString& file, int error) {
    return QStringLiteral("its folder %1 cannot be written (%2)")
        .arg(QFileInfo(file).path(), systemError(error));
}

QString notWritten(const QString& file, const WriteError& e) {
    if (e.byFolder)
        return folderNotWritable(file, e.error);
    return QStringLiteral("the new file cannot be written whole (%1)").arg(systemError(e.error));
}

// One try at the lock: 0 when taken, else errno (EWOULDBLOCK while another writer holds it).
int tryLock(int fd) {
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return 0;
        if (errno != EINTR)
            return errno;
    }
}

// Tries the lock again and again until it is taken or the wait is over. On the GUI thread the
// window goes on meanwhile: between tries the waiting events run, but not the user's input, as
// inside a sound (a key or a click waits until the save is done, so no move or button runs
// inside it).
int lockWithin(int fd, std::chrono::steady_clock::time_point deadline) {
    int error = tryLock(fd);
    const auto over = [&] { return std::chrono::steady_clock::now() >= deadline; };
    constexpr auto Retry = std::chrono::milliseconds(10);
    QCoreApplication* app = QCoreApplication::instance();
    if (error == EWOULDBLOCK && app && QThread::currentThread() == app->thread()) {
        QEventLoop loop;
        QTimer retry;
        retry.setTimerType(Qt::PreciseTimer);
        QObject::connect(&retry, &QTimer::timeout, &loop, [&] {
            error = tryLock(fd);
            if (error != EWOULDBLOCK || over()) {
                retry.stop();
                loop.quit();
            }
        });
        retry.start(Retry);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    while (error == EWOULDBLOCK && !over()) {
        std::this_thread::sleep_for(Retry);
        error = tryLock(fd);
    }
    return error;
}

// The writers' lock: flock() on <file>.flock. The system frees it when its holder ends, however
// it ends, so a killed write never holds up a later one; the file itself stays for the next
// writer. (Not <file>.lock: QSettings' own lock there counts an empty file as stale only after
// 30 s.)
class WriteLock {
  public:
    ~WriteLock() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    // Empty when taken, else why not.
    QString take(const QString& path) {
        const QByteArray native = nativePath(path);
        fd_ = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd_ < 0 && (errno == EACCES || errno == EROFS)) {
            // A lock file left by earlier writes still serves; without one, the folder is what
            // refuses.
            const int refused = errno;
            fd_ = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
            if (fd_ < 0 && errno == ENOENT)
                return folderNotWritable(path, refused);
        }
        if (fd_ < 0)
            return QStringLiteral("its lock file %1 cannot be opened (%2)")
                .arg(path, systemError(errno));
        struct stat st;
        if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode))
            return QStringLiteral("its lock file %1 is not a regular file").arg(path);
        const int error = lockWithin(fd_, std::chrono::steady_clock::now() + LockWait);
        if (error == EWOULDBLOCK)
            return QStringLiteral("another program has held its lock file %1 for more than "
                                  "two seconds")
                .arg(path);
        if (error != 0)
            return QStringLiteral("its lock file %1 cannot be locked (%2)")
                .arg(path, systemError(error));
        return QString();
    }

  private:
    int fd_ = -1;
};

// The keys of `section` in a file that is an INI file.
SectionResult sectionOf(const ini::Document& doc, const QString& section, const QString& file) {
    SectionResult r;
    const QMap<QString, ini::Value> values = ini::sectionValues(doc, section);
    for (auto it = values.begin(); it != values.end(); ++it) {
        StoredValue v;
        switch (it->kind) {
        case ini::Value::Kind::Missing:
            continue;
        case ini::Value::Kind::Text:
            v.text = it->text;
            break;
        case ini::Value::Kind::Unreadable:
            v.ok = false;
            v.error = QStringLiteral("The value of \"%1/%2\" in the settings file %3 %4.")
                          .arg(section, it.key(), file, it->why);
            break;
        }
        r.values.insert(it.key(), v);
    }
    return r;
}

QString cannotStore(const QString& what, const QString& file, const QString& why) {
    return QStringLiteral("Cannot store %1 in the settings file %2: %3.").arg(what, file, why);
}

// Reads the file under the writers' lock, lets `change` edit it and writes the result back in
// one replacement. A file that is not INI at all is kept beside first when `replaceDamaged`
// (and `change` is told so), else the change fails. A settings path that is a symbolic link
// stays one: the file it names is read and replaced, in that file's own folder, with the lock,
// the temporary and a kept damaged file beside it, so that writers through the link and
// through the file's own name take turns.
template <class Change>
StoreResult update(const QString& file, const QString& what, bool replaceDamaged, Change change) {
    if (!QDir().mkpath(QFileInfo(file).path()))
        return failure(cannotStore(
            what, file,
            QStringLiteral("its folder %1 cannot be created").arg(QFileInfo(file).path())));
    const Linked linked = linkedFile(file);
    if (linked.error != 0)
        return failure(cannotStore(what, file, unreadable(failedRead(linked.error))));
    const QString& target = linked.file;
    // Nothing is made beside a path that is no file of ours (a device, a pipe).
    struct stat st;
    if (::stat(nativePath(target).constData(), &st) == 0 && !S_ISREG(st.st_mode))
        return failure(cannotStore(what, file, QStringLiteral("it is not a regular file")));
    WriteLock lock;
    if (const QString why = lock.take(target + QStringLiteral(".flock")); !why.isEmpty())
        return failure(cannotStore(what, file, why));
    const FileRead old = readFile(target);
    if (old.kind == FileRead::Kind::Failed)
        return failure(cannotStore(what, file, unreadable(old)));
    ini::Document doc = ini::parse(old.bytes);
    const bool damaged = !doc.isIni();
    if (damaged) {
        if (!replaceDamaged)
            return failure(damagedText(file, damagedName(target)));
        const QString keptAs = damagedName(target);
        if (::link(nativePath(target).constData(), nativePath(keptAs).constData()) != 0) {
            if (const WriteError e = writeNewFile(keptAs, old.bytes, old.mode))
                return failure(
                    cannotStore(what, file,
                                QStringLiteral("the damaged file cannot be kept as %1 (%2)")
                                    .arg(keptAs, systemError(e.error))));
        }
        doc = ini::Document{};
        doc.sections.append(ini::Section{});
    }
    if (StoreResult r = change(doc, old.kind == FileRead::Kind::Read, damaged); !r)
        return r;
    if (const WriteError e = replaceFile(target, ini::render(doc), old.mode))
        return failure(cannotStore(what, file, notWritten(target, e)));
    return StoreResult{};
}

// Sets the values that `change` makes of the section as it is stored at that moment.
StoreResult changeSection(const QString& file, const QString& section, const QString& what,
                          const SectionChange& change) {
    return update(file, what, true, [&](ini::Document& doc, bool, bool damaged) {
        SectionResult now;
        if (damaged) {
            now.ok = false;
            now.error =
                QStringLiteral("The settings file %1 is damaged: it is not an INI file.").arg(file);
        } else {
            now = sectionOf(doc, section, file);
        }
        ini::setValues(doc, section, change(now));
        return StoreResult{};
    });
}

} // namespace

QString settingsFile(const QString& application) {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QLatin1Char('/') + application + QLatin1Char('/') + application + QStringLiteral(".ini");
}

SectionResult readSection(const QString& application, const QString& section) {
    const QString file = settingsFile(application);
    const Linked linked = linkedFile(file);
    const QString& target = linked.file;
    const FileRead read = linked.error != 0 ? failedRead(linked.error) : readFile(target);
    if (read.kind == FileRead::Kind::Failed) {
        SectionResult r;
        r.ok = false;
        r.error = cannotRead(file, read);
        return r;
    }
    const ini::Document doc = ini::parse(read.bytes, section);
    if (!doc.isIni()) {
        SectionResult r;
        r.ok = false;
        r.error = damagedText(file, damagedName(target));
        return r;
    }
    return sectionOf(doc, section, file);
}

StoreResult writeSettings(const QString& application, const QString& section,
                          const QList<std::pair<QString, QString>>& values) {
    const QString what = values.size() == 1
                             ? QStringLiteral("\"%1/%2\"").arg(section, values[0].first)
                             : QStringLiteral("the section \"%1\"").arg(section);
    return changeSection(settingsFile(application), section, what,
                         [&](const SectionResult&) { return values; });
}

StoreResult updateSection(const QString& application, const QString& section,
                          const SectionChange& change) {
    return changeSection(settingsFile(application), section,
                         QStringLiteral("the section \"%1\"").arg(section), change);
}

StoreResult deleteSection(const QString& application, const QString& section) {
    const QString file = settingsFile(application);
    const auto missing = [&] {
        StoreResult r = failure(
            QStringLiteral("The settings file %1 holds no section \"%2\".").arg(file, section));
        r.missing = true;
        return r;
    };
    struct stat st;
    if (::stat(nativePath(file).constData(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR))
        return missing();
    return update(file, QStringLiteral("the removal of the section \"%1\"").arg(section), false,
                  [&](ini::Document& doc, bool exists, bool) {
                      if (!exists || !ini::removeSection(doc, section))
                          return missing();
                      return StoreResult{};
                  });
}

} // namespace platform
