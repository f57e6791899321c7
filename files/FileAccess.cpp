#include "files/FileAccess.h"

#include "toolkit/FileName.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

// Qt's file classes make a name's bytes from its text as UTF-8, which gives other bytes for a
// name that is not UTF-8. So the system opens each file by the user's bytes
// (FileName::ToBytes), and only then is it handed to a QFile.

namespace {

std::string Quoted(const QString& path) {
    return "\"" + FileName::Display(path).toStdString() + "\"";
}

[[noreturn]] void Fail(const char* what, const QString& path, const QString& reason) {
    throw FileError(std::string(what) + " " + Quoted(path) + ": " + reason.toStdString() + ".");
}

QString SystemReason() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

// The file's type, or 0 when it does not exist (or cannot be examined).
mode_t FileType(const QByteArray& name) {
    struct stat info {};
    if (::stat(name.constData(), &info) != 0)
        return 0;
    return info.st_mode & S_IFMT;
}

// Gives file the descriptor the system opened (and closing it), or fails with the reason.
void Adopt(QFile& file, int fd, QIODevice::OpenMode mode, const char* what, const QString& path) {
    if (fd < 0)
        Fail(what, path, SystemReason());
    if (!file.open(fd, mode, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        Fail(what, path, file.errorString());
    }
}

void WriteAll(QFileDevice& file, const QString& path, const QByteArray& bytes) {
    // A short write carries no error; the next attempt fails with the system's reason.
    for (qint64 done = 0; done < bytes.size();) {
        const qint64 written = file.write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0)
            Fail("Could not save", path, file.errorString());
        done += written;
    }
    if (!file.flush() || file.error() != QFileDevice::NoError)
        Fail("Could not save", path, file.errorString());
}

// A save writes a new copy beside the file and then puts it in the file's place, so it needs
// a folder that allows creating files. When the folder does not, says so and names it: the
// file itself may well be writable, and its own name would mislead.
[[noreturn]] void FailToCreateCopy(const QString& path, bool replacing, const QString& reason) {
    const QString folder = QFileInfo(path).absolutePath();
    if (::faccessat(AT_FDCWD, FileName::ToBytes(folder).constData(), W_OK | X_OK, AT_EACCESS) == 0)
        Fail("Could not save", path, reason);
    const QString why = SystemReason();
    throw FileError("Could not save " + Quoted(path) + ": the folder " + Quoted(folder) +
                    (replacing ? " does not allow creating the new copy of the file ("
                               : " does not allow creating the file (") +
                    why.toStdString() + ")." + (replacing ? " The file was left as it was." : ""));
}

// The file a save replaces: a link is followed, so the file it leads to is replaced and the
// link stays.
QByteArray Followed(const QByteArray& name) {
    struct stat info {};
    if (::lstat(name.constData(), &info) != 0 || !S_ISLNK(info.st_mode))
        return name;
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(name.constData(), nullptr),
                                                           &std::free);
    return real ? QByteArray(real.get()) : name;
}

// Creates a new file beside target under a name no other file has, as any new file is
// created (its permissions as the umask leaves them). Its name goes to copy.
int CreateCopy(const QByteArray& target, QByteArray& copy) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        copy = target + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 36);
        const int fd = ::open(copy.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

} // namespace

QByteArray ReadFileBytes(const QString& path, qint64 maxBytes) {
    const QByteArray name = FileName::ToBytes(path);
    const mode_t type = FileType(name);
    if (type != 0 && type != S_IFREG)
        Fail("Could not open", path, QStringLiteral("it is not a regular file"));
    QFile file;
    Adopt(file, ::open(name.constData(), O_RDONLY | O_CLOEXEC), QIODevice::ReadOnly,
          "Could not open", path);
    const QByteArray bytes = maxBytes < 0 ? file.readAll() : file.read(maxBytes);
    if (file.error() != QFileDevice::NoError)
        Fail("Could not read", path, file.errorString());
    return bytes;
}

void WriteFileBytes(const QString& path, const QByteArray& bytes) {
    const QByteArray name = FileName::ToBytes(path);
    const mode_t type = FileType(name);
    // Unbuffered, so a failing write reports the system's reason rather than a late flush.
    const QIODevice::OpenMode mode = QIODevice::WriteOnly | QIODevice::Unbuffered;
    if (type == S_IFCHR) {
        // A device cannot be replaced; it is written as it is.
        QFile device;
        Adopt(device, ::open(name.constData(), O_WRONLY | O_CLOEXEC), mode, "Could not save", path);
        WriteAll(device, path, bytes);
        return;
    }
    if (type != 0 && type != S_IFREG)
        Fail("Could not save", path, QStringLiteral("it is not a regular file"));

    // Never written in place: a write that failed halfway would lose the old file. The new
    // content goes into a copy beside the file, which takes its place once complete.
    const QByteArray target = Followed(name);
    struct stat old {};
    const bool replacing = ::stat(target.constData(), &old) == 0;
    // A file that may not be written is not replaced either.
    if (replacing && ::faccessat(AT_FDCWD, target.constData(), W_OK, AT_EACCESS) != 0)
        Fail("Could not save", path, SystemReason());
    QByteArray copy;
    const int fd = CreateCopy(target, copy);
    if (fd < 0)
        FailToCreateCopy(path, replacing, SystemReason());
    QFile file;
    try {
        Adopt(file, fd, mode, "Could not save", path);
        if (replacing && ::fchmod(fd, old.st_mode & 07777) != 0)
            Fail("Could not save", path, SystemReason());
        WriteAll(file, path, bytes);
        // A full disk may tell only here, when the file system places what was written.
        if (::fsync(fd) != 0 && errno != EINVAL)
            Fail("Could not save", path, SystemReason());
        file.close();
        if (file.error() != QFileDevice::NoError)
            Fail("Could not save", path, file.errorString());
        if (::rename(copy.constData(), target.constData()) != 0)
            Fail("Could not save", path, SystemReason());
    } catch (const FileError&) {
        file.close();
        ::unlink(copy.constData());
        throw;
    }
}
