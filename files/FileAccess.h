#pragma once
// Reading and writing whole files for the file commands. Every failure raises FileError
// with a message naming the file and the system's reason. Paths reach the system as the
// user's bytes (toolkit/FileName), whether or not they are UTF-8.

#include <QByteArray>
#include <QString>

#include <stdexcept>

class FileError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Reads at most maxBytes (all of the file when negative). Refuses what is not a regular
// file, so a directory or a pipe is reported instead of blocking.
QByteArray ReadFileBytes(const QString& path, qint64 maxBytes = -1);

// Replaces the file only once the new content is complete: a failed save leaves the old
// file as it was. A character device (such as /dev/null) is written directly.
void WriteFileBytes(const QString& path, const QByteArray& bytes);
