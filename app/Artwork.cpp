#include "app/Artwork.h"

#include "app/PackedPicture.h"

#include <QPixmapCache>
#include <QResource>

// The pictures are compiled into the static ui library, whose resource data the linker keeps
// only when something refers to it.
static void InitArtworkResources() {
    Q_INIT_RESOURCE(artwork);
}

namespace {

// Pictures are packed at build time and stored uncompressed, so they are drawn straight from
// the program's data; each is made once and shared, as the windows ask for them at every
// construction.
QPixmap Load(const QString& name) {
    static const bool initialised = (InitArtworkResources(), true);
    Q_UNUSED(initialised);
    QPixmap picture;
    if (QPixmapCache::find(name, &picture))
        return picture;
    const QResource packed(QStringLiteral(":/artwork/%1.pix").arg(name));
    QImage image;
    if (packed.compressionAlgorithm() == QResource::NoCompression &&
        reinterpret_cast<quintptr>(packed.data()) % alignof(quint32) == 0) {
        image = PackedPicture::View(packed.data(), packed.size());
    } else {
        const QByteArray bytes = packed.uncompressedData();
        image = PackedPicture::View(reinterpret_cast<const uchar*>(bytes.constData()), bytes.size())
                    .copy();
    }
    picture = QPixmap::fromImage(std::move(image));
    QPixmapCache::insert(name, picture);
    return picture;
}

} // namespace

QPixmap Artwork::SquarePicture() {
    return Load(QStringLiteral("square"));
}

QPixmap Artwork::Banner() {
    return Load(QStringLiteral("banner"));
}

QPixmap Artwork::FrontPanel() {
    return Load(QStringLiteral("front-panel"));
}

QPixmap Artwork::IconPicture() {
    return Load(QStringLiteral("icon-128"));
}

QIcon Artwork::ProgramIcon() {
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128})
        icon.addPixmap(Load(QStringLiteral("icon-%1").arg(size)));
    return icon;
}
