#include "app/Artwork.h"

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
        picture.load(QStringLiteral(":/artwork/") + name);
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
    Load(QStringLiteral("icon-16.png"));
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128})
        icon.addFile(QStringLiteral(":/artwork/icon-%1.png").arg(size), QSize(size, size));
    return icon;
}
