#pragma once
// File names as the bytes the user gave. Linux file names are bytes, not text; Qt turns them
// into text as UTF-8, and a name that is not valid UTF-8 (such as "bad\xFF\xFEname.syx" from
// an older system) comes back from QFile::encodeName as other bytes, so the file is "not
// found". Here each byte of an invalid sequence is kept in the text as one code unit
// U+DC80..U+DCFF (a lone low surrogate, which no valid UTF-8 yields), and turned back into
// the same byte on the way to the system. Every path the editor opens, saves or examines
// reaches the system through ToBytes.

#include <QByteArray>
#include <QString>

class QUrl;

namespace FileName {

// The text of a name given as bytes (the command line, a directory entry, a dropped URL).
QString FromBytes(const QByteArray& bytes);
// The bytes of a name for the system's file calls: the inverse of FromBytes.
QByteArray ToBytes(const QString& name);

// The local file of a file: URL, its escaped bytes taken as they are; empty for others.
QString FromLocalUrl(const QUrl& url);

// The name as a person reads it: each byte kept from an invalid sequence shows as U+FFFD.
QString Display(const QString& name);

// A name that a dialog built on Qt's own file listing gave back: the listing shows every
// kept byte as U+FFFD, so a name that names no file is matched against its folder's entries
// read as bytes. The one entry it stands for, or the name unchanged.
QString ResolveListed(const QString& name);

// The system's answers about the file at the name (following links).
bool Exists(const QString& name);
bool IsRegularFile(const QString& name);
bool IsFolder(const QString& name);
// The size in bytes, or -1 when the file cannot be examined.
qint64 Size(const QString& name);
// Whether both names lead to the same existing file.
bool SameFile(const QString& a, const QString& b);

} // namespace FileName
