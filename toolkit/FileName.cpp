#include "toolkit/FileName.h"

#include <QByteArrayView>
#include <QUrl>

#include <cstdlib>
#include <dirent.h>
#include <memory>
#include <sys/stat.h>

namespace {

// A byte 80..FF of an invalid sequence is kept as U+DC80..U+DCFF.
constexpr char16_t kKeptByte = 0xDC00;

// Whether the code unit at i is a kept byte, and not the second half of a character.
bool IsKeptByte(QStringView name, qsizetype i) {
    const char16_t unit = name[i].unicode();
    return unit >= 0xDC80 && unit <= 0xDCFF && !(i > 0 && name[i - 1].isHighSurrogate());
}

// The length of the valid UTF-8 character at bytes[i], or 0 when none begins there. The
// lead byte fixes a character's length, so the first valid prefix is the character.
qsizetype CharacterAt(QByteArrayView bytes, qsizetype i) {
    for (qsizetype n = 1; n <= 4 && i + n <= bytes.size(); ++n)
        if (bytes.sliced(i, n).isValidUtf8())
            return n;
    return 0;
}

bool StatOf(const QString& name, struct stat& info) {
    return !name.isEmpty() && ::stat(FileName::ToBytes(name).constData(), &info) == 0;
}

QByteArray RealPath(const QString& name) {
    const std::unique_ptr<char, decltype(&std::free)> real(
        ::realpath(FileName::ToBytes(name).constData(), nullptr), &std::free);
    return real ? QByteArray(real.get()) : QByteArray();
}

} // namespace

QString FileName::FromBytes(const QByteArray& bytes) {
    QString text;
    qsizetype valid = 0; // where the valid bytes not yet taken begin
    for (qsizetype i = 0; i < bytes.size();) {
        if (const qsizetype length = CharacterAt(bytes, i); length > 0) {
            i += length;
            continue;
        }
        text += QString::fromUtf8(bytes.sliced(valid, i - valid));
        text += QChar(char16_t(kKeptByte | static_cast<unsigned char>(bytes[i])));
        valid = ++i;
    }
    return text + QString::fromUtf8(bytes.sliced(valid));
}

QByteArray FileName::ToBytes(const QString& name) {
    QByteArray bytes;
    qsizetype text = 0; // where the text not yet taken begins
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (!IsKeptByte(name, i))
            continue;
        bytes += QStringView(name).sliced(text, i - text).toUtf8();
        bytes += char(name[i].unicode() & 0xFF);
        text = i + 1;
    }
    return bytes + QStringView(name).sliced(text).toUtf8();
}

QString FileName::FromLocalUrl(const QUrl& url) {
    if (!url.isLocalFile())
        return {};
    // The encoded form keeps an escape that is not UTF-8 (%FF) as it came.
    return FromBytes(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
}

QString FileName::Display(const QString& name) {
    QString shown = name;
    for (qsizetype i = 0; i < shown.size(); ++i)
        if (IsKeptByte(name, i))
            shown[i] = QChar::ReplacementCharacter;
    return shown;
}

QString FileName::ResolveListed(const QString& name) {
    if (name.isEmpty() || Exists(name) || !name.contains(QChar::ReplacementCharacter))
        return name;
    const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
    const QString folder = slash < 0 ? QStringLiteral(".") : name.left(slash == 0 ? 1 : slash);
    const QString listed = name.mid(slash + 1);
    DIR* dir = ::opendir(ToBytes(folder).constData());
    if (!dir)
        return name;
    QString found;
    int matches = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray bytes(entry->d_name);
        if (QString::fromUtf8(bytes) == listed) { // as Qt's listing showed it
            found = FromBytes(bytes);
            ++matches;
        }
    }
    ::closedir(dir);
    if (matches != 1)
        return name;
    return slash < 0 ? found : name.left(slash + 1) + found;
}

bool FileName::Exists(const QString& name) {
    struct stat info {};
    return StatOf(name, info);
}

bool FileName::IsRegularFile(const QString& name) {
    struct stat info {};
    return StatOf(name, info) && S_ISREG(info.st_mode);
}

bool FileName::IsFolder(const QString& name) {
    struct stat info {};
    return StatOf(name, info) && S_ISDIR(info.st_mode);
}

qint64 FileName::Size(const QString& name) {
    struct stat info {};
    return StatOf(name, info) ? qint64(info.st_size) : -1;
}

bool FileName::SameFile(const QString& a, const QString& b) {
    const QByteArray realA = RealPath(a);
    return !realA.isEmpty() && realA == RealPath(b);
}
