#include "app/Artwork.h"

#include <QGuiApplication>

// The pictures are compiled into the static ui library, whose resource data the linker keeps
// only when something refers to it.
static void InitArtworkResources() {
    Q_INIT_RESOURCE(artwork);
}

namespace {

// A picture of the resources. QPixmap keeps what it reads from a file in QPixmapCache, so
// each is decoded once however often the windows ask for it, and a name ending in @2x gives
// the picture a device pixel ratio of 2.
QPixmap Load(const QString& name) {
    static const bool initialised = (InitArtworkResources(), true);
    Q_UNUSED(initialised);
    return QPixmap(QStringLiteral(":/artwork/%1.png").arg(name));
}

// On a screen of more than one device pixel per pixel, a window picture is drawn from its
// variant with twice the pixels, so it stays sharp instead of being stretched.
QPixmap WindowPicture(const QString& name) {
    if (qApp->devicePixelRatio() > 1)
        return Load(name + QStringLiteral("@2x"));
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
    if (qApp->devicePixelRatio() > 1) {
        QPixmap twice = Load(QStringLiteral("icon-256"));
        twice.setDevicePixelRatio(2);
        return twice;
    }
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
