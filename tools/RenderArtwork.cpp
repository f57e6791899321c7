// Development tool: renders the editor's pictures into app/artwork/ as PNG files, each
// window picture also at twice the pixels (name@2x.png) for high-density screens, and the
// program icon as a scalable SVG.
//   QT_QPA_PLATFORM=offscreen render-artwork app/artwork

#include "tools/ArtworkDrawing.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QSvgGenerator>

namespace {

bool SaveSvgIcon(const QString& path) {
    QSvgGenerator svg;
    svg.setFileName(path);
    svg.setSize(QSize(256, 256));
    svg.setViewBox(QRect(0, 0, 256, 256));
    svg.setTitle(QStringLiteral("Quelm Patch Bay Editor"));
    QPainter painter;
    if (!painter.begin(&svg))
        return false;
    ArtworkDrawing::DrawIconOn(painter, 256);
    return painter.end();
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("app/artwork"));
    bool ok = true;
    for (qreal ratio : {1, 2}) {
        const QString suffix = ratio == 1 ? QString() : QStringLiteral("@2x");
        const auto path = [&](const char* name) {
            return out.filePath(QLatin1String(name) + suffix + QStringLiteral(".png"));
        };
        ok = ok && ArtworkDrawing::SquarePicture(ratio).save(path("square")) &&
             ArtworkDrawing::Banner(ratio).save(path("banner")) &&
             ArtworkDrawing::FrontPanel(ratio).save(path("front-panel"));
    }
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        ok = ok &&
             ArtworkDrawing::Icon(size).save(out.filePath(QStringLiteral("icon-%1.png").arg(size)));
    return ok && SaveSvgIcon(out.filePath(QStringLiteral("icon.svg"))) ? 0 : 1;
}
