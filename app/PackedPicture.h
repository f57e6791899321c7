#pragma once
// The packed picture format shared by the build tool that writes it and the editor that
// shows it: a 16-byte header and then the pixels, ready to draw.

#include <QImage>
#include <QtGlobal>
#include <cstring>

namespace PackedPicture {

constexpr QImage::Format kFormat = QImage::Format_ARGB32_Premultiplied;
constexpr quint32 kByteOrderMark = 0x01020304;

struct Header {
    char tag[4]; // "QPIX"
    quint32 width;
    quint32 height;
    quint32 byteOrder; // kByteOrderMark as the writing machine stores it
};
static_assert(sizeof(Header) == 16, "the header has no padding");

// The picture over the bytes of a packed picture, sharing them (they must outlive it); a
// null image if the bytes are not a packed picture for this machine.
inline QImage View(const uchar* data, qint64 size) {
    Header header;
    if (!data || size < qint64(sizeof header))
        return QImage();
    std::memcpy(&header, data, sizeof header);
    const qint64 pixels = qint64(header.width) * header.height;
    if (std::memcmp(header.tag, "QPIX", 4) != 0 || header.byteOrder != kByteOrderMark ||
        header.width == 0 || header.width > 4096 || header.height == 0 || header.height > 4096 ||
        size != qint64(sizeof header) + pixels * 4)
        return QImage();
    return QImage(data + sizeof header, int(header.width), int(header.height),
                  qsizetype(header.width) * 4, kFormat);
}

} // namespace PackedPicture
