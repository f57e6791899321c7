// Development tool: renders the editor's pictures into app/artwork/ as PNG files.
//   QT_QPA_PLATFORM=offscreen render-artwork app/artwork

#include "tools/ArtworkDrawing.h"

#include <QApplication>
#include <QDir>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("app/artwork"));
    bool ok = ArtworkDrawing::SquarePicture().save(out.filePath(QStringLiteral("square.png"))) &&
              ArtworkDrawing::Banner().save(out.filePath(QStringLiteral("banner.png"))) &&
              ArtworkDrawing::FrontPanel().save(out.filePath(QStringLiteral("front-panel.png")));
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        ok = ok &&
             ArtworkDrawing::Icon(size).save(out.filePath(QStringLiteral("icon-%1.png").arg(size)));
    return ok ? 0 : 1;
}
