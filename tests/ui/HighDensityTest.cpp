// The windows on a screen of device pixel ratio 2 (run with QT_SCALE_FACTOR=2): every picture
// is drawn from pixels made for that ratio, not stretched, and the scalable icon matches the
// pixel icons.

#include "WindowFixture.h"
#include "app/quelmabout.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QSvgRenderer>
#include <QTest>

using namespace Fixture;

namespace {

QString ArtworkFile(const QString& name) {
    return QStringLiteral(QUELM_ARTWORK_DIR "/") + name;
}

// Mean difference of the colour channels, 0 to 255.
double MeanDifference(const QImage& a, const QImage& b) {
    // Both images are brought to one format without premultiplied alpha, so a picture loaded from
    // a file and one painted in another format compare by the same channel values.
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    double sum = 0;
    // The loops take their bounds from a, so b must have the same size.
    for (int row = 0; row < x.height(); ++row)
        for (int column = 0; column < x.width(); ++column) {
            const QRgb p = x.pixel(column, row), q = y.pixel(column, row);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                   std::abs(qBlue(p) - qBlue(q)) + std::abs(qAlpha(p) - qAlpha(q));
        }
    // Alpha counts as the fourth channel, hence 4.0: images that differ by 8 in red alone at each
    // pixel give 2.
    return sum / (4.0 * x.width() * x.height());
}

} // namespace

class HighDensityTest : public QObject {
    Q_OBJECT
  private slots:
    // When this check fails, Qt Test runs none of the test functions.
    void initTestCase() { QCOMPARE(qApp->devicePixelRatio(), 2.0); }
    void init() { StartEditor(); }
    void cleanup() { StopEditor(); }

    void windowPicturesAreDrawnFromTheirDoublePixels_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("picture");
        QTest::newRow("square") << "SquarePicture"
                                << "square@2x.png";
        QTest::newRow("banner") << "BannerPicture"
                                << "banner@2x.png";
        QTest::newRow("front panel") << "FrontPanelPicture"
                                     << "front-panel@2x.png";
    }
    void windowPicturesAreDrawnFromTheirDoublePixels() {
        QFETCH(QString, label);
        QFETCH(QString, picture);
        auto* shown = Form1->findChild<QLabel*>(label);
        const QImage source(ArtworkFile(picture));
        QVERIFY(!source.isNull());
        QCOMPARE(shown->pixmap().devicePixelRatio(), 2.0);
        QCOMPARE(shown->pixmap().size(), shown->size() * 2);
        // On screen, pixel for pixel the picture made for ratio 2.
        const QImage window = Form1->grab().toImage();
        QCOMPARE(window.devicePixelRatio(), 2.0);
        // The label's place and size are in logical units, the grabbed image in device pixels: a
        // label at (10, 20) of 100 by 50 is cut out at (20, 40) as 200 by 100.
        const QRect box(shown->mapTo(Form1, QPoint(0, 0)) * 2, shown->size() * 2);
        QCOMPARE(MeanDifference(window.copy(box), source), 0.0);
    }

    void aboutBoxIconHasTwiceThePixels() {
        auto* icon = AboutBox->findChild<QLabel*>(QStringLiteral("ProgramIcon"));
        QCOMPARE(icon->pixmap().devicePixelRatio(), 2.0);
        QVERIFY(icon->pixmap().width() >= icon->width() * 2);
    }

    void scalableIconIsThePixelIcon() {
        QSvgRenderer svg(ArtworkFile(QStringLiteral("icon.svg")));
        QVERIFY(svg.isValid());
        QImage drawn(256, 256, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels, and the SVG is painted over what is there, so it
        // has to be cleared first.
        drawn.fill(Qt::transparent);
        QPainter painter(&drawn);
        svg.render(&painter);
        painter.end();
        const QImage pixels(ArtworkFile(QStringLiteral("icon-256.png")));
        const double difference = MeanDifference(drawn, pixels);
        // The two icons need not be equal bit by bit; a mean below 4 of 255 passes, and the number
        // is printed when it does not.
        QVERIFY2(difference < 4, qPrintable(QString::number(difference)));
    }
};

QTEST_MAIN(HighDensityTest)
#include "HighDensityTest.moc"
