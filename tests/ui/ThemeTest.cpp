// The windows under a light and a dark desktop palette (Fusion style): every text, disabled
// text included, measured from the rendered pixels, has at least 4.5:1 contrast with what
// is behind it.

#include "WindowFixture.h"
#include "app/Sorry.h"
#include "app/quelmabout.h"
#include "processor/ProcFormCode.h"
#include "toolkit/ClassicLook.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTest>

using namespace Fixture;

namespace {

// A dark desktop theme as Fusion users set it up: light text on dark surfaces.
QPalette DarkPalette() {
    QPalette p;
    const QColor window(0x35, 0x35, 0x35), base(0x2A, 0x2A, 0x2A), text(0xEE, 0xEE, 0xEE);
    // Without a group, setColor sets the active, inactive and disabled colours alike, so the three
    // Disabled lines must come last or they would be overwritten.
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, window);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::ToolTipBase, base);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::Highlight, QColor(0x2A, 0x82, 0xDA));
    p.setColor(QPalette::HighlightedText, Qt::black);
    // By the WCAG formula 0x7F7F7F on the window's 0x353535 gives only about 3:1, so disabled text
    // drawn in these plain palette colours would fail the 4.5 limit.
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x7F, 0x7F, 0x7F));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(0x7F, 0x7F, 0x7F));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x7F, 0x7F, 0x7F));
    return p;
}

// Contrast between the commonest colour of the area (what the text is drawn on) and the
// pixel that differs most from it (the core of the glyphs).
double MeasuredContrast(const QImage& image, const QRect& area) {
    QMap<QRgb, int> counts;
    const QRect inside = area.intersected(image.rect());
    // Alpha is forced to opaque, so pixels that differ only in alpha count as one colour. An area
    // wholly outside the picture counts nothing and yields 0, which fails the check.
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[image.pixel(x, y) | 0xFF000000u];
    if (counts.isEmpty())
        return 0;
    QRgb background = counts.firstKey();
    // The map is sorted and the comparison strict, so of two equally common colours the one with
    // the lower value is the background.
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > counts[background])
            background = it.key();
    // 1 is the contrast of a colour with itself: an area where no text was drawn returns it and
    // fails.
    double best = 1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        best = std::max(best, ClassicLook::Contrast(QColor(it.key()), QColor(background)));
    return best;
}

// Where a control draws its text, in the window's coordinates; empty if it shows none.
QRect TextArea(QWidget* control, QWidget* window) {
    QRect area;
    QStyle* style = control->style();
    if (auto* label = qobject_cast<QLabel*>(control)) {
        if (!label->text().isEmpty())
            area = label->contentsRect();
    } else if (auto* box = qobject_cast<QLineEdit*>(control)) {
        if (!box->text().isEmpty())
            area = box->rect().adjusted(3, 3, -3, -3); // inside the frame
    } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        if (!button->text().isEmpty()) {
            // The style is asked where it puts the text, so the option needs the button's state
            // and text. Check boxes and radio buttons are abstract buttons too and are told apart
            // here, so that their indicators are not measured as text.
            QStyleOptionButton option;
            option.initFrom(button);
            option.text = button->text();
            const QStyle::SubElement part =
                qobject_cast<QCheckBox*>(button)      ? QStyle::SE_CheckBoxContents
                : qobject_cast<QRadioButton*>(button) ? QStyle::SE_RadioButtonContents
                                                      : QStyle::SE_PushButtonContents;
            area = style->subElementRect(part, &option, button).adjusted(1, 1, -1, -1);
        }
    } else if (auto* group = qobject_cast<QGroupBox*>(control)) {
        QStyleOptionGroupBox option;
        option.initFrom(group);
        option.text = group->title();
        option.subControls = QStyle::SC_GroupBoxLabel;
        area = style->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
    } else if (auto* grid = qobject_cast<StringGrid*>(control)) {
        // Only the top left cell stands for the grid, so a test has to fill that one to have it
        // measured.
        if (!grid->cell(0, 0).isEmpty())
            area = grid->cellGeometry(0, 0).adjusted(0, 0, -1, -1);
    }
    if (area.isEmpty())
        return {};
    return QRect(control->mapTo(window, area.topLeft()), area.size());
}

// Measures each visible control that shows text, all from one picture of the window. A failed
// QVERIFY2 returns from this function only, so a caller with a second window still goes on to it.
void ExpectLegible(QWidget* window, const QString& theme, int texts) {
    const QImage image = window->grab().toImage();
    // THEME_TEST_PICTURES=folder keeps what was measured, to look at.
    if (const QString folder = qEnvironmentVariable("THEME_TEST_PICTURES"); !folder.isEmpty())
        image.save(QStringLiteral("%1/%2-%3.png").arg(folder, window->objectName(), theme));
    int measured = 0;
    for (QWidget* control : window->findChildren<QWidget*>()) {
        // isVisibleTo leaves out controls hidden within the window, which the picture lacks; names
        // beginning with "qt_" belong to Qt's own inner widgets.
        if (!control->isVisibleTo(window) || control->objectName().startsWith(QLatin1String("qt_")))
            continue;
        const QRect area = TextArea(control, window);
        if (area.isEmpty())
            continue;
        ++measured;
        const double contrast = MeasuredContrast(image, area);
        const QString what =
            QStringLiteral("%1 %2 '%3' (%4) under the %5 theme: %6:1")
                .arg(window->objectName(), control->metaObject()->className(),
                     control->objectName(),
                     control->isEnabled() ? QStringLiteral("enabled") : QStringLiteral("disabled"),
                     theme)
                .arg(contrast, 0, 'f', 2);
        QVERIFY2(contrast >= 4.5, qPrintable(what));
    }
    // Without a minimum, a window whose controls were all skipped would pass with nothing
    // measured.
    QVERIFY2(measured >= texts, qPrintable(window->objectName()));
}

} // namespace

class ThemeTest : public QObject {
    Q_OBJECT

    void StartUnder(const QString& theme) {
        // Style and palette are set before the editor starts, so its windows are created under
        // them. The light palette is taken from the style, which therefore has to be set first.
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QApplication::setPalette(theme == QLatin1String("dark")
                                     ? DarkPalette()
                                     : QApplication::style()->standardPalette());
        StartEditor();
    }

  private slots:
    void cleanup() { StopEditor(); }

    // Qt Test does not run slots ending in "_data" as tests. The other "_data" slots call this
    // one, so their tests run once per theme, each with an editor of its own.
    void themes_data() {
        QTest::addColumn<QString>("theme");
        QTest::newRow("light") << QStringLiteral("light");
        QTest::newRow("dark") << QStringLiteral("dark");
    }

    void mainWindowTextIsLegible_data() { themes_data(); }
    void mainWindowTextIsLegible() {
        QFETCH(QString, theme);
        StartUnder(theme);
        // Empty boxes are skipped by TextArea, so some are filled to bring their text into the
        // measurement.
        Form1->findChild<QLineEdit*>(QStringLiteral("SynthIn1"))
            ->setText(QStringLiteral("Keyboard"));
        Form1->findChild<QLineEdit*>(QStringLiteral("ChanOut8"))->setText(QStringLiteral("16"));
        NameBox()->setText(QStringLiteral("PIANO"));
        Grid(3)->setCell(0, 0, QStringLiteral("12"));
        ExpectLegible(Form1, theme, 40);
    }

    // With the delay off, its boxes are disabled on grey and still show their "0".
    void processorEditorTextIsLegibleDisabledToo_data() { themes_data(); }
    void processorEditorTextIsLegibleDisabledToo() {
        QFETCH(QString, theme);
        StartUnder(theme);
        EditProcButtonA()->click();
        // If the box were enabled or empty, the run would pass without having measured this
        // disabled text.
        QVERIFY(!ProcForm->DelayTime->isEnabled());
        QCOMPARE(ProcForm->DelayTime->text(), QStringLiteral("0"));
        ExpectLegible(ProcForm, theme, 60);
    }

    void dialogsTextIsLegible_data() { themes_data(); }
    void dialogsTextIsLegible() {
        QFETCH(QString, theme);
        StartUnder(theme);
        AboutBox->ShowAbout();
        ExpectLegible(AboutBox, theme, 5);
        SorryForm->ShowNotice();
        ExpectLegible(SorryForm, theme, 2);
    }

    // The cycling logo never fades into the window, whatever colour it has reached.
    void logoStaysLegibleThroughItsCycle() {
        StartUnder(QStringLiteral("dark"));
        EditProcButtonA()->click();
        // geometry() is relative to the label's parent, so it fits the picture only while the
        // label sits directly in ProcForm.
        const QRect area(ProcForm->QuelmLabel->geometry());
        for (int32_t tick : {0x181818, 0x1F1F1F, 0x1FFFFF, 0x0F0F0F, 0x100000, 0x001F1F}) {
            // The tick is set and the handler called directly, with no turn of the event loop
            // before the grab, so no timer event can change the colour in between.
            logoTick = tick; // 8 x 0x181818 is the window's own silver
            ProcForm->Timer1Timer();
            const double contrast = MeasuredContrast(ProcForm->grab().toImage(), area);
            // The tick is printed in decimal: 0x181818 appears as 1579032.
            QVERIFY2(contrast >= 4.5,
                     qPrintable(QStringLiteral("tick %1: %2:1").arg(tick).arg(contrast)));
        }
    }
};

// The class is declared in a .cpp file, so the moc output has to be included below it, or its
// meta-object would be undefined at link time.
QTEST_MAIN(ThemeTest)
#include "ThemeTest.moc"
