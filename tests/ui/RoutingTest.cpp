// Connecting ports by clicking their buttons, the rubber band, and how lines are drawn.

#include "WindowFixture.h"
#include "app/ClientArea.h"

#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTest>

using namespace Fixture;

namespace {

QPushButton* In(int index) {
    return Form1->inputButtons()[static_cast<size_t>(index)];
}
QPushButton* Out(int index) {
    return Form1->outputButtons()[static_cast<size_t>(index)];
}
void Click(QPushButton* button) {
    QTest::mouseClick(button, Qt::LeftButton);
}
void MoveTo(QPoint at) {
    QTest::mouseMove(Form1->clientArea(), at);
}

// A picture of the client area with one button's place blacked out, in the picture's own
// device pixels.
QImage WithoutButton(QImage picture, const QPushButton* button) {
    const qreal ratio = Form1->devicePixelRatio();
    const QRect place(button->mapTo(Form1->clientArea(), QPoint(0, 0)), button->size());
    QPainter(&picture).fillRect(
        QRectF(QPointF(place.topLeft()) * ratio, QSizeF(place.size()) * ratio), Qt::black);
    return picture;
}

// Collects what the client area repaints.
class PaintRecorder : public QObject {
  public:
    QRegion painted;
    int paints = 0;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            painted += static_cast<QPaintEvent*>(event)->region();
            ++paints;
        }
        return false;
    }
};

// How two pictures of the same surface differ, in words; empty when they do not.
QString Difference(const QImage& shown, const QImage& fresh) {
    if (shown.size() != fresh.size())
        return QStringLiteral("sizes %1x%2 and %3x%4")
            .arg(shown.width())
            .arg(shown.height())
            .arg(fresh.width())
            .arg(fresh.height());
    if (shown == fresh)
        return {};
    int pixels = 0;
    QRect box;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (shown.pixel(x, y) != fresh.pixel(x, y)) {
                ++pixels;
                box |= QRect(x, y, 1, 1);
            }
    if (pixels == 0)
        return {};
    return QStringLiteral("%1 pixels differ within (%2,%3)-(%4,%5)")
        .arg(pixels)
        .arg(box.left())
        .arg(box.top())
        .arg(box.right())
        .arg(box.bottom());
}

} // namespace

class RoutingTest : public QObject {
    Q_OBJECT
  private slots:
    // A text caret that blinks would differ between the screen and a fresh paint taken a
    // moment later; shown steadily, it is the same in both.
    void initTestCase() { QApplication::setCursorFlashTime(0); }
    void init() { StartEditor(); }
    void cleanup() { StopEditor(); }

    void eitherClickOrderMakesTheSameConnection() {
        for (bool inputFirst : {true, false}) {
            Patches[0] = Patch();
            Click(inputFirst ? In(2) : Out(4));
            QVERIFY(Form1->routingPending());
            Click(inputFirst ? Out(4) : In(2));
            QVERIFY(!Form1->routingPending());
            QCOMPARE(Patches[0].connections.size(), size_t{1});
            const RoutingConnection& c = Patches[0].connections[0];
            QCOMPARE(c.inputIndex, 2);
            QCOMPARE(c.outputIndex, 4);
            QCOMPARE(c.inputButton, In(2));
            QCOMPARE(c.outputButton, Out(4));
        }
    }

    void aNewSourceReplacesTheOutputsConnection() {
        Click(In(2));
        Click(Out(4));
        Click(In(0));
        Click(Out(1));
        Click(Out(4)); // output first this time
        Click(In(3));
        QCOMPARE(Patches[0].connections.size(), size_t{2});
        QCOMPARE(Patches[0].connections[0].outputIndex, 1);
        QCOMPARE(Patches[0].connections[1].inputButton, In(3));
        QCOMPARE(Patches[0].connections[1].outputIndex, 4);
        // Selecting an existing connection again moves it to the end.
        Click(In(0));
        Click(Out(1));
        QCOMPARE(Patches[0].connections.back().outputIndex, 1);
        QCOMPARE(Patches[0].connections.size(), size_t{2});
    }

    void sameButtonOrSameSideEndsTheSelectionWithoutChange() {
        const struct {
            QPushButton* first;
            QPushButton* second;
            bool repaints;
        } cases[] = {{In(0), In(0), false},
                     {Out(9), Out(9), false},
                     {In(0), In(1), true},
                     {Out(2), Out(8), true}};
        for (const auto& c : cases) {
            PaintRecorder recorder;
            Click(c.first);
            QTest::qWait(1); // paints still due from earlier do not count
            Form1->clientArea()->installEventFilter(&recorder);
            Click(c.second);
            QTest::qWait(1);
            Form1->clientArea()->removeEventFilter(&recorder);
            QVERIFY(!Form1->routingPending());
            QVERIFY(Patches[0].connections.empty());
            // A repaint covers the whole surface (less opaque controls); the same button twice
            // repaints nothing.
            QCOMPARE((QRegion(150, 245, 400, 60) - recorder.painted).isEmpty(), c.repaints);
            // The second click began no new selection.
            Click(Out(0));
            QVERIFY(Form1->routingPending());
            Click(Out(0));
        }
    }

    void aFullPatchKeepsTenConnections() {
        for (int o = 0; o < 10; ++o)
            Connect(Patches[0], 0, o);
        for (int round = 0; round < 25; ++round) {
            Click(In(round % 9));
            Click(Out((round * 7) % 10));
        }
        QCOMPARE(Patches[0].connections.size(), size_t{10});
        for (const RoutingConnection& c : Patches[0].connections)
            QCOMPARE(c.inputButton, In(c.inputIndex)); // indexes agree with buttons
    }

    void aSelectionCompletesOnThePatchShownAtTheSecondClick() {
        Click(In(5));
        PatchScrollBar()->setValue(49); // patch 2
        QVERIFY(Form1->routingPending());
        Click(Out(7));
        QVERIFY(Patches[0].connections.empty());
        QCOMPARE(Patches[1].connections.size(), size_t{1});
        QCOMPARE(Patches[1].connections[0].inputIndex, 5);
        QCOMPARE(Patches[1].connections[0].outputIndex, 7);
    }

    void rubberBandFollowsThePointerAndLeavesNoTrace() {
        MoveTo({300, 270});
        const QImage untouched = OnScreen(Form1->clientArea());
        Click(In(2)); // anchor at (264, 216)
        QCOMPARE(Form1->routingAnchor().x(), 264);
        QCOMPARE(Form1->routingAnchor().y(), 216);
        // Before a move nothing is drawn but the chosen port, which shows pressed.
        const QImage chosen = OnScreen(Form1->clientArea());
        QVERIFY(chosen != untouched);
        QCOMPARE(WithoutButton(chosen, In(2)), WithoutButton(untouched, In(2)));
        MoveTo({400, 280});
        const QImage band = OnScreen(Form1->clientArea());
        QVERIFY(band != untouched);
        QCOMPARE(band.pixelColor(332, 248), QColor(0x3F, 0x3F, 0x3F)); // on the band, inverted
        QCOMPARE(band, FreshRender(Form1->clientArea()));
        MoveTo({200, 290}); // over the bare surface again: the band moves
        QCOMPARE(OnScreen(Form1->clientArea()).pixelColor(332, 248), QColor(0xC0, 0xC0, 0xC0));
        QCOMPARE(OnScreen(Form1->clientArea()), FreshRender(Form1->clientArea()));
        // Over a control the band stays where it was.
        QTest::mouseMove(SynthOutBoxes()[4], QPoint(5, 5));
        QCOMPARE(Form1->bandEnd().x(), 200);
        // So it does when a button held down on the surface drags the pointer over one,
        // which sends the moves to the surface.
        QTest::mousePress(Form1->clientArea(), Qt::LeftButton, {}, QPoint(200, 290));
        MoveTo({61, 213}); // on the caption "Inputs"
        QCOMPARE(Form1->bandEnd(), QPoint(200, 290));
        QTest::mouseRelease(Form1->clientArea(), Qt::LeftButton, {}, QPoint(61, 213));
        Click(In(2)); // ends the selection
        MoveTo({300, 270});
        QCOMPARE(OnScreen(Form1->clientArea()), untouched);
    }

    void linesLookTheSameAlongTheirWholeLengthWhileTheBandMoves() {
        Connect(Patches[0], 0, 0); // vertical, x = 136 from y 216 to 328
        Connect(Patches[0], 5, 1); // from (456, 216) down to (200, 328)
        Form1->clientArea()->repaint();
        MoveTo({300, 300});
        QCOMPARE(OnScreen(Form1->clientArea()), FreshRender(Form1->clientArea()));
        Click(In(6)); // the first selection: lines invert from now on
        // The band sweeps across both lines; what is on screen is at every step what a full
        // repaint would show.
        const QPoint ends[] = {{100, 300}, {150, 260}, {330, 300}, {120, 240}, {250, 290}};
        for (const QPoint& end : ends) {
            MoveTo(end);
            const QImage shown = OnScreen(Form1->clientArea());
            QCOMPARE(shown, FreshRender(Form1->clientArea()));
            // Away from the band, the vertical line has one colour along its whole length.
            const QColor top = shown.pixelColor(136, 226);
            for (int y = 226; y <= 318; ++y)
                if (std::abs(y - end.y()) > 40)
                    QCOMPARE(shown.pixelColor(136, y), top);
        }
        Click(Out(5)); // completes the selection
        QCOMPARE(OnScreen(Form1->clientArea()), FreshRender(Form1->clientArea()));
        QCOMPARE(OnScreen(Form1->clientArea()).pixelColor(136, 280), QColor(0x3F, 0x3F, 0x3F));
    }

    // A walk of the pointer over the bare surface, across ten lines, from anchors in both
    // rows of ports, so the band points every way: after every move the window's backing
    // store holds exactly what a paint of the whole surface shows. Also run at scale 2.
    void aLongWalkOfTheBandLeavesWhatAFreshPaintShows() {
        for (int o = 0; o < kOutputPortCount; ++o)
            Connect(Patches[0], (o * 4 + 1) % kInputPortCount, o);
        Form1->clientArea()->repaint();
        QWidget* surface = Form1->clientArea();
        QRandomGenerator random(2212);
        int moves = 0;
        int differing = 0;
        QString first;
        for (QPushButton* anchor : {In(4), Out(2), In(8), Out(9)}) {
            Click(anchor);
            for (int step = 0; step < 150; ++step) {
                // One after the other: the order of a call's arguments is the compiler's.
                const int x = random.bounded(surface->width());
                const QPoint at(x, random.bounded(surface->height()));
                if (surface->childAt(at))
                    continue;
                MoveTo(at);
                ++moves;
                const QString difference = Difference(OnScreen(surface), FreshRender(surface));
                if (!difference.isEmpty() && differing++ == 0)
                    first = QStringLiteral("band from (%1,%2) to (%3,%4): %5")
                                .arg(Form1->routingAnchor().x())
                                .arg(Form1->routingAnchor().y())
                                .arg(at.x())
                                .arg(at.y())
                                .arg(difference);
            }
            Click(anchor); // ends the selection
            const QString left = Difference(OnScreen(surface), FreshRender(surface));
            QVERIFY2(left.isEmpty(), qPrintable(QStringLiteral("after the band: ") + left));
        }
        QVERIFY2(moves > 150, qPrintable(QString::number(moves)));
        QVERIFY2(differing == 0, qPrintable(QStringLiteral("%1 of %2 moves differ; first %3")
                                                .arg(differing)
                                                .arg(moves)
                                                .arg(first)));
    }

    void pointerMovesOutsideTheSurfaceAreIgnored() {
        Click(In(2));
        MoveTo({300, 280});
        // A button held down on the surface makes Qt deliver moves from anywhere to it.
        QTest::mousePress(Form1->clientArea(), Qt::LeftButton, {}, QPoint(300, 280));
        const QPoint outside[] = {{300, -8}, {-20, 260}, {760, 300}, {300, 520}};
        for (const QPoint& at : outside) {
            QTest::mouseMove(Form1->clientArea(), at);
            QCOMPARE(Form1->bandEnd().x(), 300);
            QCOMPARE(Form1->bandEnd().y(), 280);
        }
        QTest::mouseMove(Form1->clientArea(), QPoint(310, 290)); // back over the surface
        QCOMPARE(Form1->bandEnd().x(), 310);
        QTest::mouseRelease(Form1->clientArea(), Qt::LeftButton, {}, QPoint(310, 290));
        QCOMPARE(OnScreen(Form1->clientArea()), FreshRender(Form1->clientArea()));
    }

    void eachMoveRepaintsOnlyTheOldAndNewBand() {
        Click(In(0)); // anchor (136, 216)
        MoveTo({200, 260});
        QTest::qWait(1);
        PaintRecorder recorder;
        Form1->clientArea()->installEventFilter(&recorder);
        MoveTo({250, 300});
        QTest::qWait(1);
        Form1->clientArea()->removeEventFilter(&recorder);
        const QRegion allowed = QRegion(QRect(QPoint(135, 215), QPoint(201, 261))) +
                                QRegion(QRect(QPoint(135, 215), QPoint(251, 301)));
        QVERIFY(recorder.paints >= 1);
        QVERIFY(!recorder.painted.isEmpty());
        QVERIFY2((recorder.painted - allowed).isEmpty(), "painted outside the two band rectangles");
        // A strip along the two lines, far less than their bounding boxes.
        qint64 paintedArea = 0;
        for (const QRect& r : recorder.painted)
            paintedArea += qint64(r.width()) * r.height();
        qint64 boxesArea = 0;
        for (const QRect& r : allowed)
            boxesArea += qint64(r.width()) * r.height();
        QVERIFY2(paintedArea * 3 < boxesArea,
                 qPrintable(QStringLiteral("%1 of %2").arg(paintedArea).arg(boxesArea)));
    }

    void linesAreBlackUntilTheFirstSelectionThenInvert() {
        Connect(Patches[0], 0, 0); // a vertical line at x = 136 from y 216 to 328
        Form1->clientArea()->repaint();
        QCOMPARE(OnScreen(Form1->clientArea()).pixelColor(136, 280), QColor(Qt::black));
        Click(In(4));
        Click(In(4)); // a selection began and ended
        Form1->clientArea()->repaint();
        QCOMPARE(OnScreen(Form1->clientArea()).pixelColor(136, 280), QColor(0x3F, 0x3F, 0x3F));
    }

    void aPaintTheWindowSystemAsksForSetsThePatchNumber() {
        Form1->GoToPatch(36);
        PatchNumber()->clear();
        Form1->clientArea()->update(); // as when the window is uncovered; no Repaint call
        QTRY_COMPARE(PatchNumber()->text(), QStringLiteral("37"));
    }
};

QTEST_MAIN(RoutingTest)
#include "RoutingTest.moc"
