// Files named by bytes that need not be UTF-8, for the tests of such names.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>

#include <algorithm>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>

// A file named by bytes that need not be UTF-8, read and written with the system's calls.
inline QByteArray ReadBytesAt(const QByteArray& name) {
    QFile file;
    const int fd = ::open(name.constData(), O_RDONLY);
    if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return {};
    return file.readAll();
}
inline bool WriteBytesAt(const QByteArray& name, const QByteArray& bytes) {
    QFile file;
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    return fd >= 0 && file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle) &&
           file.write(bytes) == bytes.size();
}

// The names in a folder, as bytes.
inline QList<QByteArray> EntriesOf(const QByteArray& folder) {
    QList<QByteArray> names;
    if (DIR* dir = ::opendir(folder.constData())) {
        while (const dirent* entry = ::readdir(dir))
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                names << QByteArray(entry->d_name);
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}
