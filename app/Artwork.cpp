#include "app/Artwork.h"

#include "app/PackedPicture.h"

#include <QGuiApplication>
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
QPixmap Load(const QString& name, qreal ratio = 1) {
    static const bool initialised = (InitArtworkResources(), true);
    Q_UNUSED(initialised);
    const QString key = QStringLiteral("%1 at %2").arg(name).arg(ratio);
    QPixmap picture;
    if (QPixmapCache::find(key, &picture))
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
    picture.setDevicePixelRatio(ratio);
    QPixmapCache::insert(key, picture);
    return picture;
}

// On a screen of more than one device pixel per pixel, a window picture is drawn from its
// variant with twice the pixels, so it stays sharp instead of being stretched.
QPixmap WindowPicture(const QString& name) {
    if (qApp->devicePixelRatio() > 1)
        return Load(name + QStringLiteral("@2x"), 2);
    return Load(name);
}

} // namespace

QPixmap Artwork::SquarePicture() {
    return WindowPicture(QStringLiteral("square"));
}

QPixmap Artwork::Banner() {
    return WindowPicture(QStringLiteral("banner"));
}

QPixmap Artwork::FrontPanel() {
    return WindowPicture(QStringLiteral("front-panel"));
}

QPixmap Artwork::IconPicture() {
    // Shown at 65 x 57: 128 pixels cover ratio 1, 256 ratio 2.
    if (qApp->devicePixelRatio() > 1)
        return Load(QStringLiteral("icon-256"), 2);
    return Load(QStringLiteral("icon-128"));
}

QIcon Artwork::ProgramIcon() {
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128})
        icon.addPixmap(Load(QStringLiteral("icon-%1").arg(size)));
    if (qApp->devicePixelRatio() > 1)
        icon.addPixmap(Load(QStringLiteral("icon-256")));
    return icon;
}
