#include "files/FileAccess.h"

#include <QFile>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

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
    // Unbuffered, so a failing write reports the system's reason rather than a late flush.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        Fail("Could not save", path, file.errorString());
    try {
        WriteAll(file, path, bytes);
    } catch (const FileError&) {
        file.cancelWriting();
        throw;
    }
    if (!file.commit())
        Fail("Could not save", path, file.errorString());
}
