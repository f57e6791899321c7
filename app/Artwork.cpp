#include "app/Artwork.h"

#include <QImageReader>
#include <QPixmapCache>

// The pictures are compiled into the static ui library, whose resource data the linker keeps
// only when something refers to it.
static void InitArtworkResources() {
    Q_INIT_RESOURCE(artwork);
}

namespace {

// Pictures are decoded once and shared: the windows ask for them at every construction.
QPixmap Load(const QString& name) {
    static const bool initialised = (InitArtworkResources(), true);
    Q_UNUSED(initialised);
    QPixmap picture;
    if (!QPixmapCache::find(name, &picture)) {
        // The format is known, so no image plugin is loaded to probe the data.
        QImageReader reader(QStringLiteral(":/artwork/") + name, "png");
        reader.setAutoDetectImageFormat(false);
        picture = QPixmap::fromImage(reader.read());
        QPixmapCache::insert(name, picture);
    }
    return picture;
}

} // namespace

QPixmap Artwork::SquarePicture() {
    return Load(QStringLiteral("square.png"));
}

QPixmap Artwork::Banner() {
    return Load(QStringLiteral("banner.png"));
}

QPixmap Artwork::FrontPanel() {
    return Load(QStringLiteral("front-panel.png"));
}

QPixmap Artwork::IconPicture() {
    return Load(QStringLiteral("icon-128.png"));
}

QIcon Artwork::ProgramIcon() {
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128})
        icon.addPixmap(Load(QStringLiteral("icon-%1.png").arg(size)));
    return icon;
}
