#include "app/Artwork.h"

#include <QPixmapCache>

namespace {

// Pictures are decoded once and shared: the windows ask for them at every construction.
QPixmap Load(const QString& name) {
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
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128})
        icon.addFile(QStringLiteral(":/artwork/icon-%1.png").arg(size), QSize(size, size));
    return icon;
}
