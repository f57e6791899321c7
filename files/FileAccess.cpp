#include "files/FileAccess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string Quoted(const QString& path) {
    return "\"" + path.toStdString() + "\"";
}

[[noreturn]] void Fail(const char* what, const QString& path, const QString& reason) {
    throw FileError(std::string(what) + " " + Quoted(path) + ": " + reason.toStdString() + ".");
}

// The file's type, or 0 when it does not exist (or cannot be examined).
mode_t FileType(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return info.st_mode & S_IFMT;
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
    if (::faccessat(AT_FDCWD, QFile::encodeName(folder).constData(), W_OK | X_OK, AT_EACCESS) == 0)
        Fail("Could not save", path, reason);
    const QString why = QString::fromLocal8Bit(std::strerror(errno));
    throw FileError("Could not save " + Quoted(path) + ": the folder " + Quoted(folder) +
                    (replacing ? " does not allow creating the new copy of the file ("
                               : " does not allow creating the file (") +
                    why.toStdString() + ")." + (replacing ? " The file was left as it was." : ""));
}

} // namespace

QByteArray ReadFileBytes(const QString& path, qint64 maxBytes) {
    const mode_t type = FileType(path);
    if (type != 0 && type != S_IFREG)
        Fail("Could not open", path, QStringLiteral("it is not a regular file"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        Fail("Could not open", path, file.errorString());
    const QByteArray bytes = maxBytes < 0 ? file.readAll() : file.read(maxBytes);
    if (file.error() != QFileDevice::NoError)
        Fail("Could not read", path, file.errorString());
    return bytes;
}

void WriteFileBytes(const QString& path, const QByteArray& bytes) {
    const mode_t type = FileType(path);
    if (type == S_IFCHR) {
        // A device cannot be replaced; it is written as it is.
        QFile device(path);
        if (!device.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            Fail("Could not save", path, device.errorString());
        WriteAll(device, path, bytes);
        return;
    }
    if (type != 0 && type != S_IFREG)
        Fail("Could not save", path, QStringLiteral("it is not a regular file"));

    QSaveFile file(path);
    // Never written in place: a write that failed halfway would lose the old file.
    file.setDirectWriteFallback(false);
    // Unbuffered, so a failing write reports the system's reason rather than a late flush.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        FailToCreateCopy(path, type == S_IFREG, file.errorString());
    try {
        WriteAll(file, path, bytes);
    } catch (const FileError&) {
        file.cancelWriting();
        throw;
    }
    if (!file.commit())
        Fail("Could not save", path, file.errorString());
}
