// How the windows are laid out: no control covers another, every label whose text changes
// fits its widest text, and radio groups give each item a whole row inside their frame.

#include "WindowFixture.h"
#include "app/Sorry.h"
#include "app/quelmabout.h"
#include "processor/ProcFormCode.h"
#include "toolkit/RadioGroup.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <functional>

using namespace Fixture;

namespace {

QString Describe(const QWidget* w) {
    QString name = w->objectName();
    if (name.isEmpty()) {
        if (const auto* label = qobject_cast<const QLabel*>(w))
            name = QStringLiteral("label \"%1\"").arg(label->text());
        else
            name = QString::fromLatin1(w->metaObject()->className());
    }
    const QRect g = w->geometry();
    return QStringLiteral("%1 (%2,%3 %4x%5)")
        .arg(name)
        .arg(g.left())
        .arg(g.top())
        .arg(g.width())
        .arg(g.height());
}

// Every pair of controls side by side on one surface (shown children of one parent) that
// share a pixel, on the window and inside each of its controls.
QStringList Overlaps(const QWidget* surface) {
    QList<const QWidget*> controls;
    for (const QWidget* w : surface->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w->isVisibleTo(surface) && !w->isWindow())
            controls << w;
    QStringList overlaps;
    for (qsizetype i = 0; i < controls.size(); ++i) {
        for (qsizetype j = i + 1; j < controls.size(); ++j)
            if (controls[i]->geometry().intersects(controls[j]->geometry()))
                overlaps << Describe(controls[i]) + QStringLiteral(" and ") + Describe(controls[j]);
        overlaps += Overlaps(controls[i]);
    }
    return overlaps;
}

void EditA() {
    QTest::mouseClick(EditProcButtonA(), Qt::LeftButton);
}

// Loads a block made by the given set-up into the processor editor.
void Show(const std::function<void(ProcessorBlock&)>& setUp) {
    ProcessorBlock block;
    setUp(block);
    ProcForm->LoadBlock(block);
}

} // namespace

class LayoutTest : public QObject {
    Q_OBJECT
  private slots:
    void init() { StartEditor(); }
    void cleanup() { StopEditor(); }

    void noControlCoversAnother() {
        EditA(); // builds the processor editor's controls
        Command("SendThisPatch1")->trigger();
        Command("About")->trigger();
        const QStringList overlaps =
            Overlaps(Form1) + Overlaps(ProcForm) + Overlaps(AboutBox) + Overlaps(SorryForm);
        QVERIFY2(overlaps.isEmpty(), qPrintable(overlaps.join(QLatin1Char('\n'))));
    }

    void everyChangingLabelFitsEachTextItCanShow() {
        EditA();
        // Each row walks its label through every state it can show, by the editor's own
        // path; the first states are the worst cases worth naming.
        const struct {
            const char* label;
            QWidget* window;
            int states;
            std::function<void(int)> show;
            QStringList firstTexts;
        } cases[] = {
            {"Transpose_Label",
             ProcForm,
             256,
             [](int i) { Show([i](ProcessorBlock& b) { b.setTranspose(i - 128); }); },
             {QStringLiteral("-128"), QStringLiteral("-127")}},
            {"SplitNote1Label",
             ProcForm,
             128,
             [](int i) { Show([i](ProcessorBlock& b) { b.setSplitNote(i, 0); }); },
             {QStringLiteral("C-2"), QStringLiteral("C#-2")}},
            {"SplitNote3Label",
             ProcForm,
             128,
             [](int i) { Show([i](ProcessorBlock& b) { b.setSplitNote(127 - i, 2); }); },
             {QStringLiteral("G8"), QStringLiteral("F#8")}},
            {"SplitNum2Label",
             ProcForm,
             128,
             [](int i) { Show([i](ProcessorBlock& b) { b.setSplitNote(127 - i, 1); }); },
             {QStringLiteral("(127)")}},
            {"CompanderRatioLabel",
             ProcForm,
             13,
             [](int i) {
                 Show([i](ProcessorBlock& b) {
                     b.setCompanderOn(i > 0);
                     b.setCompanderRatio(i);
                 });
             },
             {QStringLiteral("N/A"), QStringLiteral("1:0.25")}},
            {"ShiftFromLabel",
             ProcForm,
             3,
             [](int i) {
                 Show([i](ProcessorBlock& b) {
                     b.setShiftOn(i > 0);
                     b.setShiftReassign(i > 1);
                 });
             },
             {QStringLiteral("(unused)"), QStringLiteral("By"), QStringLiteral("From")}},
            {"ShiftToLabel",
             ProcForm,
             2,
             [](int i) {
                 Show([i](ProcessorBlock& b) {
                     b.setShiftOn(1);
                     b.setShiftReassign(i);
                 });
             },
             {QStringLiteral("(unused)"), QStringLiteral("To")}},
            {"WhichProcessor",
             ProcForm,
             2,
             [](int i) {
                 QTest::mouseClick(i == 0 ? EditProcButtonA() : EditProcButtonB(), Qt::LeftButton);
             },
             {QStringLiteral("A"), QStringLiteral("B")}},
            {"SongNumber",
             Form1,
             50,
             [](int i) { Form1->GoToPatch(49 - i); },
             {QStringLiteral("50"), QStringLiteral("49")}},
        };
        QStringList tooNarrow;
        for (const auto& c : cases) {
            const QLabel* label = Control<QLabel>(c.window, c.label);
            for (int i = 0; i < c.states; ++i) {
                c.show(i);
                const QString text = label->text();
                if (i < c.firstTexts.size())
                    QCOMPARE(text, c.firstTexts[i]);
                const QSize needed = label->sizeHint();
                if (needed.width() > label->width() || needed.height() > label->height()) {
                    tooNarrow << QStringLiteral("%1 showing \"%2\" needs %3x%4, has %5x%6")
                                     .arg(QLatin1String(c.label), text)
                                     .arg(needed.width())
                                     .arg(needed.height())
                                     .arg(label->width())
                                     .arg(label->height());
                    break; // one text per label is enough to tell
                }
            }
        }
        QVERIFY2(tooNarrow.isEmpty(), qPrintable(tooNarrow.join(QLatin1Char('\n'))));
    }

    void radioItemsFillWholeRowsInsideTheFrame() {
        EditA();
        Show([](ProcessorBlock& b) { // every group enabled
            b.setShiftOn(1);
            b.setDelayRepeats(1);
            b.setDelayNoteTempo(1);
        });
        for (RadioGroup* group : {PatchChangeGroup(), ProcForm->ShiftMode, ProcForm->DelayMode,
                                  ProcForm->DelayDivisor}) {
            const QRect area = group->contentsArea();
            QVERIFY(group->rect().contains(area));
            int rowsTop = area.top();
            for (int i = 0; i < group->itemCount(); ++i) {
                QRadioButton* item = group->item(i);
                const QString what = group->objectName() + QLatin1Char(' ') + item->text();
                // The rows follow each other down the contents area, each as wide as it and as
                // tall as the style's radio button.
                QCOMPARE(item->geometry().top(), rowsTop);
                QCOMPARE(item->geometry().left(), area.left());
                QCOMPARE(item->width(), area.width());
                QVERIFY2(item->height() >= item->sizeHint().height(), qPrintable(what));
                rowsTop = item->geometry().bottom() + 1;
                QVERIFY2(rowsTop <= area.bottom() + 1, qPrintable(what));
                // A click at the far end of the row, clear of the caption, picks the item.
                QTest::mouseClick(item, Qt::LeftButton, {},
                                  QPoint(item->width() - 2, item->height() / 2));
                QVERIFY2(item->isChecked(), qPrintable(what));
                QCOMPARE(group->itemIndex(), i);
            }
        }
    }
};

QTEST_MAIN(LayoutTest)
#include "LayoutTest.moc"
