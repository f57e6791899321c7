// Build tool: turns a PNG picture into the editor's packed picture, the pixels as the
// window system draws them (32-bit premultiplied ARGB in this machine's byte order), so the
// editor shows it without decoding anything.
//   pack-picture IN.png OUT.pix
//
// Layout: the tag "QPIX", then width, height and the byte-order mark 0x01020304 as 32-bit
// words in this machine's byte order, then the rows of pixels, top first.

#include "app/PackedPicture.h"

#include <QFile>
#include <QImage>
#include <cstdio>

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: pack-picture IN.png OUT.pix\n");
        return 2;
    }
    const QImage picture =
        QImage(QString::fromLocal8Bit(argv[1])).convertToFormat(PackedPicture::kFormat);
    if (picture.isNull()) {
        std::fprintf(stderr, "pack-picture: cannot read %s\n", argv[1]);
        return 1;
    }
    const PackedPicture::Header header{{'Q', 'P', 'I', 'X'},
                                       static_cast<quint32>(picture.width()),
                                       static_cast<quint32>(picture.height()),
                                       PackedPicture::kByteOrderMark};
    QFile out(QString::fromLocal8Bit(argv[2]));
    bool ok = out.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
              out.write(reinterpret_cast<const char*>(&header), sizeof header) == sizeof header;
    for (int y = 0; ok && y < picture.height(); ++y) {
        const qint64 rowBytes = qint64(picture.width()) * 4;
        ok = out.write(reinterpret_cast<const char*>(picture.constScanLine(y)), rowBytes) ==
             rowBytes;
    }
    if (!ok || !out.flush()) {
        std::fprintf(stderr, "pack-picture: cannot write %s: %s\n", argv[2],
                     qPrintable(out.errorString()));
        return 1;
    }
    return 0;
}
