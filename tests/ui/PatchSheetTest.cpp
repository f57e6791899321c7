// The printable patch sheet: its page layout, its text as a PDF reader extracts it, the
// routing matrix as it looks on a rendered page, and the File menu command that writes it.

#include "view/PatchSheet.h"
#include "WindowFixture.h"
#include "model/PatchSummary.h"
#include "toolkit/FileDialog.h"

#include <QAction>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Fixture;

namespace {

// Runs one of poppler's tools and returns what it printed.
QString Poppler(const char* tool, const QStringList& arguments) {
    // The tool is looked up on the search path by its bare name. A missing tool ends the whole run
    // through qFatal, so callers get real output or nothing and need no error check of their own.
    const QString program = QStandardPaths::findExecutable(QString::fromLatin1(tool));
    if (program.isEmpty())
        qFatal("%s is not installed (poppler-utils)", tool);
    QProcess process;
    process.start(program, arguments);
    // A tool that never starts, hangs past 30 seconds or ends with a non-zero code stops the run
    // here. Its error output is what names the cause.
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        qFatal("%s failed: %s", tool, process.readAllStandardError().constData());
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The page's text with every run of white space made one blank, and a line broken after a
// hyphen ("Real-|Time") joined again.
QString PageText(const QString& pdf, int page) {
    // Pages count from 1, as poppler counts them. The same number as first and last page limits
    // the text to that page, and the final "-" sends it to standard output.
    const QString n = QString::number(page);
    // The order matters: simplified() first turns the line break in "Real-|Time" into a blank,
    // giving "Real- Time", and only then can the replacement close the gap. Expected texts must be
    // simplified the same way before they are compared.
    return Poppler("pdftotext", {"-raw", "-f", n, "-l", n, pdf, "-"})
        .simplified()
        .replace(QStringLiteral("- "), QStringLiteral("-"));
}

// A real set: every patch named and routed, chain entries and processors on many of them,
// some with long processor summaries that wrap.
PatchSet FullSet() {
    PatchSet set;
    for (int p = 0; p < kPatchCount; ++p) {
        Patch& patch = set[static_cast<size_t>(p)];
        patch.patchName = "SONG " + std::to_string(p + 1);
        for (int o = 0; o < kOutputPortCount; ++o) {
            // One output in three stays without a connection, so a patch has both connected and
            // default outputs. For p = 1, outputs 2, 5 and 8 are the first ones skipped.
            if ((o + p) % 3 != 0) {
                const int input = (o * 2 + p) % kInputPortCount;
                patch.connections.emplace_back(nullptr, input, nullptr, o);
            }
        }
        // Gives 0 to 8 chain entries, with outputs 0 to 7, patch numbers 0 to 255 and channels 1
        // to 16. For p = 10 there is one entry: output 2, patch "70", channel 11.
        for (int i = 0; i < p % 9; ++i) {
            patch.chainOutput[static_cast<size_t>(i)] = (i + p) % 8;
            patch.chainPatch[static_cast<size_t>(i)] = std::to_string((p * 7 + i) % 256);
            patch.chainChan[static_cast<size_t>(i)] = std::to_string(1 + (p + i) % 16);
        }
        // Channels run over 0 to 16, where 16 is omni, and transpositions over -2 to 2. For p = 16
        // that gives channel 16 and transposition -1.
        if (p % 2 == 0) {
            patch.procA.setProcessingChannel(p % 17);
            patch.procA.setTranspose(p % 5 - 2);
        }
        // Patches at index 1, 5, 9 and so on get nearly everything in processor B switched on,
        // which makes the long summary. The indexes are odd, so these patches have no settings in
        // processor A.
        if (p % 4 == 1) {
            ProcessorBlock& b = patch.procB;
            b.setShiftOn(1);
            b.setShiftReassign(1);
            b.setShiftTo(p % 16);
            b.setDelayRepeats(3);
            b.setAltEchoOn(1);
            b.setVelocityOffset(-5);
            for (int f = 0; f < 7; ++f)
                b.setFilter(static_cast<ProcessorBlock::Filter>(f), 1);
            b.setCrossoverOn(1);
            b.setCompanderOn(1);
            b.setCompanderRatio(4);
            b.setSplitNote(60, 0);
        }
    }
    return set;
}

// Simplified like the extracted text, so that a blank inside the heading cannot make the
// comparison fail.
QString Heading(int p, const PatchSet& set) {
    return PatchSheet::PatchHeading(p, set[static_cast<size_t>(p)]).simplified();
}

} // namespace

// Each private slot is a test of its own. The temporary folder lives as long as the object and is
// shared by the tests, so each writes its PDF under a different name.
class PatchSheetTest : public QObject {
    Q_OBJECT
    QTemporaryDir folder;

  private slots:
    // QtTest calls this before each test function and each data row, and cleanup() after it, so
    // that a name typed or a patch changed in one test meets a newly started editor in the next.
    void init() { StartEditor(); }
    void cleanup() { StopEditor(); }

    void blocksArePackedWholeOntoPages() {
        using PatchSheet::PackBlocks;
        // The pages hold indexes into heights, not the heights themselves. An empty list gives no
        // page at all, and a block too tall for a page neither gets lost nor stops the ones after
        // it.
        const struct {
            std::vector<double> heights;
            double available;
            std::vector<std::vector<int>> pages;
        } cases[] = {
            {{}, 100, {}},
            {{40, 40}, 100, {{0, 1}}},           // 40 + 10 + 40 fits
            {{40, 41, 30}, 90, {{0}, {1, 2}}},   // 40 + 10 + 41 does not
            {{50, 40}, 100, {{0, 1}}},           // exactly full
            {{150, 20, 20}, 100, {{0}, {1, 2}}}, // too tall: a page of its own
        };
        // The gap of 10 counts only between two blocks on the same page: 50 + 10 + 40 fills 100
        // exactly, which would fail if a gap were also added at the top or the bottom.
        for (const auto& c : cases)
            QCOMPARE(PackBlocks(c.heights, c.available, 10), c.pages);
    }

    // QtTest runs this first and then the test once per row. The page size travels as an int and
    // is cast back there; the second column is the wording pdfinfo uses for that size.
    void everyPatchIsOnTheSheetAndNoneIsSplit_data() {
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("sizeName");
        QTest::newRow("A4") << int(QPageSize::A4) << QStringLiteral("595 x 842 pts (A4)");
        QTest::newRow("Letter") << int(QPageSize::Letter)
                                << QStringLiteral("612 x 792 pts (letter)");
    }
    // The layout and the PDF are made by separate calls from the same set and page size. The
    // layout says which patches belong on a page, and the text poppler extracts from that page
    // must bear it out.
    void everyPatchIsOnTheSheetAndNoneIsSplit() {
        QFETCH(int, size);
        QFETCH(QString, sizeName);
        const QPageSize pageSize(static_cast<QPageSize::PageSizeId>(size));
        const PatchSet set = FullSet();
        const PatchSheet::Layout layout = PatchSheet::LayOut(set, pageSize);
        const QString pdf = folder.filePath(QStringLiteral("sheet-%1.pdf").arg(size));
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(PatchSheet::Pdf(set, pageSize));
        // Closing flushes what is still buffered; poppler is another process and would otherwise
        // read a cut-off file.
        file.close();

        const QString info = Poppler("pdfinfo", {pdf});
        QVERIFY2(info.simplified().contains(QStringLiteral("Page size: ") + sizeName),
                 qPrintable(info));
        const int pages = int(layout.pages.size());
        // This searches the raw output, as the line end after the number is needed: without it an
        // expected 1 would also match a count of 12.
        QVERIFY(info.contains(QRegularExpression(QStringLiteral("Pages: +%1\n").arg(pages))));
        QVERIFY(pages >= 5 && pages <= 17);

        // Counts how often each patch is placed. In the end every count must be 1: a 0 is a patch
        // left out, a 2 one that was split or printed twice.
        std::vector<int> seen(kPatchCount, 0);
        for (int page = 0; page < pages; ++page) {
            const QString text = PageText(pdf, page + 1);
            QVERIFY(text.contains(QStringLiteral("Page %1 of %2").arg(page + 1).arg(pages)));
            for (const PatchSheet::PlacedPatch& placed : layout.pages[size_t(page)]) {
                const int p = placed.patch;
                ++seen[size_t(p)];
                const Patch& patch = set[size_t(p)];
                // The whole block lies inside the printed area of its page.
                QVERIFY(placed.block.top() >= PatchSheet::kMargin);
                // Together with the check above, this keeps the block between the margins. The
                // text must also end within its block, with 0.01 allowed for rounding.
                QVERIFY(placed.block.bottom() <= layout.page.height() - PatchSheet::kMargin);
                QVERIFY(placed.text.bottom() <= placed.block.bottom() + 0.01);
                // And its heading and every one of its texts are on that page.
                QVERIFY2(text.contains(Heading(p, set) + ' '), qPrintable(Heading(p, set)));
                for (const QString& paragraph : PatchSheet::PatchTexts(patch))
                    QVERIFY2(
                        text.contains(paragraph.simplified()),
                        qPrintable(QStringLiteral("page %1: %2").arg(page + 1).arg(paragraph)));
            }
        }
        for (int p = 0; p < kPatchCount; ++p)
            QCOMPARE(seen[size_t(p)], 1);
        // A long summary is printed whole.
        QVERIFY(PatchSheet::PatchTexts(set[1])[2].contains(QStringLiteral("Splits C3")));
    }

    // Renders the first two pages and compares pixels with OutputSources(). Two samples per cell
    // tell three states apart: dark centre and dark ring is a filled dot, light centre and dark
    // ring a hollow one, both light an empty cell.
    void theMatrixShowsWhatTheDeviceDoesForEveryOutput() {
        // A filled dot where the patch connects an input; a hollow one at input 1 where it
        // connects nothing, as the saved record feeds that output from input 1.
        PatchSet set = FullSet();
        set[1].connections.clear(); // as after Cut
        const PatchSheet::Layout layout = PatchSheet::LayOut(set, QPageSize(QPageSize::A4));
        const QString pdf = folder.filePath(QStringLiteral("dots.pdf"));
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(PatchSheet::Pdf(set, QPageSize(QPageSize::A4)));
        file.close();
        // Layout positions are in points, 72 to the inch, so at 144 dpi the point (100, 50) is
        // pixel (200, 100). This must agree with the "-r" value given to pdftoppm.
        const double dpi = 144;
        int filled = 0;
        int hollow = 0;
        for (int pageIndex = 0; pageIndex < 2; ++pageIndex) {
            const QString n = QString::number(pageIndex + 1);
            // With -singlefile the image gets exactly the given name plus ".png"; otherwise a page
            // number would be added and the load below would find no file.
            Poppler("pdftoppm", {"-png", "-r", "144", "-f", n, "-l", n, "-singlefile", pdf,
                                 folder.filePath(QStringLiteral("page") + n)});
            const QImage page(folder.filePath(QStringLiteral("page%1.png").arg(n)));
            QVERIFY(!page.isNull());
            // The darkest pixel within a pixel of the point.
            const auto darkest = [&](QPointF at) {
                const QPoint p = (at * dpi / 72).toPoint();
                // Starts from white and takes the minimum of nine pixels, because a thin line may
                // fall between pixels and be smoothed over its neighbours.
                int gray = 255;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        gray = std::min(gray, qGray(page.pixel(p + QPoint(dx, dy))));
                return gray;
            };
            for (const PatchSheet::PlacedPatch& placed : layout.pages[size_t(pageIndex)]) {
                const auto sources = OutputSources(set[size_t(placed.patch)]);
                for (int i = 0; i < kInputPortCount; ++i) {
                    for (int o = 0; o < kOutputPortCount; ++o) {
                        const QPointF centre = PatchSheet::MatrixCell(placed.matrix, i, o).center();
                        // The sample point lies in the middle of the hollow dot's line: the outer
                        // radius less half the line width, to the right of the centre. A filled
                        // dot covers this point as well.
                        const QPointF ring =
                            centre + QPointF(PatchSheet::kCellSize * PatchSheet::kDotRadius -
                                                 PatchSheet::kHollowDotLine / 2,
                                             0);
                        const bool fed = sources[size_t(o)].input == i;
                        const bool byDefault = fed && sources[size_t(o)].byDefault;
                        const QString where = QStringLiteral("patch %1, input %2, output %3")
                                                  .arg(placed.patch + 1)
                                                  .arg(i)
                                                  .arg(o);
                        QVERIFY2((qGray(page.pixel((centre * dpi / 72).toPoint())) < 100) ==
                                     (fed && !byDefault),
                                 qPrintable(where));
                        QVERIFY2((darkest(ring) < 120) == fed, qPrintable(where));
                        filled += fed && !byDefault;
                        hollow += byDefault;
                    }
                }
            }
        }
        // The per-cell checks would also pass on pages with hardly a dot in them, so the totals
        // make sure that both kinds were really met.
        QVERIFY(filled > 40);
        QVERIFY(hollow >= 20);
        // Every page says what the two dots mean.
        for (int page = 1; page <= 2; ++page)
            QVERIFY(PageText(pdf, page).contains(
                QStringLiteral("connected no connection: the device feeds it from input 1 "
                               "(default)")));
    }

    void exportWritesThePdfOfWhatWasTyped() {
        Patches[20].patchName = "TWENTY ONE";
        // The focus stays in the box while the command is triggered, so the export has to contain
        // the typed name without the user leaving the box first.
        auto* name = Control<QLineEdit>(Form1, "SongName");
        name->setFocus();
        QTest::keyClicks(name, QStringLiteral("OPENER"));
        const QString pdf = folder.filePath(QStringLiteral("set.pdf"));
        // The answer for the file dialog must be set before the command is triggered, as the
        // dialog takes it during that call.
        FileDialog::SetNextFileName(pdf);
        Form1->findChild<QAction*>(QStringLiteral("ExportPatchSheet1"))->trigger();
        QVERIFY2(Errors().isEmpty(), qPrintable(Errors().join('\n')));
        QCOMPARE(FileDialog::LastSettings().title, QStringLiteral("Export Patch Sheet"));
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.read(5) == "%PDF-");
        const QString text = Poppler("pdftotext", {"-raw", pdf, "-"}).simplified();
        QVERIFY(text.contains(QStringLiteral("Patch 1 OPENER ")));
        QVERIFY(text.contains(QStringLiteral("Patch 21 TWENTY ONE ")));
        QVERIFY(text.contains(QStringLiteral("Patch 50 (no name) ")));

        // A failed write says so and where.
        const QString blocked = pdf + QStringLiteral("/inside.pdf");
        FileDialog::SetNextFileName(blocked);
        Form1->findChild<QAction*>(QStringLiteral("ExportPatchSheet1"))->trigger();
        QCOMPARE(Errors().size(), 1);
        QVERIFY2(Errors()[0].contains(blocked), qPrintable(Errors()[0]));
        FileDialog::SetNextFileName(QString()); // cancelled: nothing said
        Form1->findChild<QAction*>(QStringLiteral("ExportPatchSheet1"))->trigger();
        QCOMPARE(Errors().size(), 1);
    }
};

// Supplies main() with an application object that widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(PatchSheetTest)
#include "PatchSheetTest.moc"
