#include "platform/SettingsStore.h"

#include "platform/IniText.h"
#include "platform/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>
#include <chrono>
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
    QString error;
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
        r.error =
            QStringLiteral("Cannot read the settings file %1: it is not a regular file.").arg(file);
        return r;
    case RegularFileRead::Status::Failed:
        break;
    }
    r.kind = FileRead::Kind::Failed;
    r.error =
        QStringLiteral("Cannot read the settings file %1: %2.").arg(file, systemError(read.error));
    return r;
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

// A new file with exactly `bytes`, on the disk when this returns; or errno.
int writeNewFile(const QString& path, const QByteArray& bytes, mode_t mode) {
    const int fd =
        ::open(nativePath(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return errno;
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
    return error;
}

// The file replaced whole by `bytes`: written beside under a fixed name (so that a killed
// write leaves at most that one file, which the next write clears), then renamed over it.
int replaceFile(const QString& file, const QByteArray& bytes, mode_t mode) {
    const QString temporary = file + QStringLiteral(".new");
    ::unlink(nativePath(temporary).constData());
    if (const int error = writeNewFile(temporary, bytes, mode); error != 0)
        return error;
    if (::rename(nativePath(temporary).constData(), nativePath(file).constData()) != 0) {
        const int error = errno;
        ::unlink(nativePath(temporary).constData());
        return error;
    }
    // The rename itself reaches the disk with the folder.
    const int dir =
        ::open(nativePath(QFileInfo(file).path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return 0;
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
        if (fd_ < 0 && (errno == EACCES || errno == EROFS))
            fd_ = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0)
            return QStringLiteral("its lock file %1 cannot be opened (%2)")
                .arg(path, systemError(errno));
        struct stat st;
        if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode))
            return QStringLiteral("its lock file %1 is not a regular file").arg(path);
        const auto deadline = std::chrono::steady_clock::now() + LockWait;
        while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            if (errno == EINTR)
                continue;
            if (errno != EWOULDBLOCK)
                return QStringLiteral("its lock file %1 cannot be locked (%2)")
                    .arg(path, systemError(errno));
            if (std::chrono::steady_clock::now() >= deadline)
                return QStringLiteral("another program has held its lock file %1 for more than "
                                      "two seconds")
                    .arg(path);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return QString();
    }

  private:
    int fd_ = -1;
};

QString cannotStore(const QString& what, const QString& file, const QString& why) {
    return QStringLiteral("Cannot store %1 in the settings file %2: %3.").arg(what, file, why);
}

QString cannotWrite(int error) {
    return QStringLiteral("the file or its folder cannot be written (%1)").arg(systemError(error));
}

// Reads the file under the writers' lock, lets `change` edit it and writes the result back in
// one replacement. A file that is not INI at all is kept beside first when `replaceDamaged`,
// else the change fails.
template <class Change>
StoreResult update(const QString& file, const QString& what, bool replaceDamaged, Change change) {
    if (!QDir().mkpath(QFileInfo(file).path()))
        return failure(
            cannotStore(what, file, QStringLiteral("the file or its folder cannot be written")));
    WriteLock lock;
    if (const QString why = lock.take(file + QStringLiteral(".flock")); !why.isEmpty())
        return failure(cannotStore(what, file, why));
    const FileRead old = readFile(file);
    if (old.kind == FileRead::Kind::Failed)
        return failure(old.error);
    ini::Document doc = ini::parse(old.bytes);
    if (!doc.isIni()) {
        if (!replaceDamaged)
            return failure(damagedText(file, damagedName(file)));
        const QString keptAs = damagedName(file);
        if (::link(nativePath(file).constData(), nativePath(keptAs).constData()) != 0) {
            if (const int error = writeNewFile(keptAs, old.bytes, old.mode); error != 0)
                return failure(
                    cannotStore(what, file,
                                QStringLiteral("the damaged file cannot be kept as %1 (%2)")
                                    .arg(keptAs, systemError(error))));
        }
        doc = ini::Document{};
        doc.sections.append(ini::Section{});
    }
    if (StoreResult r = change(doc, old.kind == FileRead::Kind::Read); !r)
        return r;
    if (const int error = replaceFile(file, ini::render(doc), old.mode); error != 0)
        return failure(cannotStore(what, file, cannotWrite(error)));
    return StoreResult{};
}

} // namespace

QString settingsFile(const QString& application) {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QLatin1Char('/') + application + QLatin1Char('/') + application + QStringLiteral(".ini");
}

SectionResult readSection(const QString& application, const QString& section) {
    const QString file = settingsFile(application);
    SectionResult r;
    const FileRead read = readFile(file);
    if (read.kind == FileRead::Kind::Failed) {
        r.ok = false;
        r.error = read.error;
        return r;
    }
    const ini::Document doc = ini::parse(read.bytes, section);
    if (!doc.isIni()) {
        r.ok = false;
        r.error = damagedText(file, damagedName(file));
        return r;
    }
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

StoreResult readSetting(const QString& application, const QString& section, const QString& key,
                        const QString& defaultValue) {
    const SectionResult s = readSection(application, section);
    if (!s)
        return failure(s.error);
    const auto it = s.values.find(key);
    if (it == s.values.end()) {
        StoreResult r;
        r.value = defaultValue;
        return r;
    }
    if (!it->ok)
        return failure(it->error);
    StoreResult r;
    r.value = it->text;
    return r;
}

StoreResult writeSetting(const QString& application, const QString& section, const QString& key,
                         const QString& value) {
    return writeSettings(application, section, {{key, value}});
}

StoreResult writeSettings(const QString& application, const QString& section,
                          const QList<std::pair<QString, QString>>& values) {
    const QString what = values.size() == 1
                             ? QStringLiteral("\"%1/%2\"").arg(section, values[0].first)
                             : QStringLiteral("the section \"%1\"").arg(section);
    return update(settingsFile(application), what, true, [&](ini::Document& doc, bool) {
        ini::setValues(doc, section, values);
        return StoreResult{};
    });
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
                  [&](ini::Document& doc, bool exists) {
                      if (!exists || !ini::removeSection(doc, section))
                          return missing();
                      return StoreResult{};
                  });
}

} // namespace platform
