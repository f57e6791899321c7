/*
 * Lays out the patches of a set on pages, in points, and draws that layout as a PDF. Text heights
 * are measured first, against a PDF writer; the resulting blocks are packed onto pages in order
 * and given their rectangles, and drawing then scales those rectangles to the writer's units.
 * Measuring and drawing have to use the same font, width, wrapping flags and resolution, or texts
 * would no longer fit the blocks reserved for them. The menu handler at the end asks for a path
 * and writes the finished bytes there.
 */
#include "view/PatchSheet.h"

#include "app/MainForm.h"
#include "files/FileAccess.h"
#include "files/ReplaceQuestion.h"
#include "model/PatchSummary.h"
#include "toolkit/FileDialog.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QPdfWriter>

#include <iterator>

namespace PatchSheet {

namespace {

constexpr double kHeadingHeight = 16; // the patch's number and name
constexpr double kLabelSpace = 12;    // port labels left of and above the matrix
constexpr double kTextIndent = 24;    // from the matrix to the texts
constexpr double kPageHeaderHeight = 22;
constexpr double kPageFooterHeight = 16;
constexpr int kResolution = 600;     // dots per inch of the PDF's coordinates
constexpr double kLegendDotRise = 5; // from the top of the header line to a legend dot's centre

// Where the named family is not installed, the style hint steers Qt to another sans serif. The
// layout adapts, since text heights are measured with the font made here.
QFont SheetFont(double points, bool bold = false) {
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

QFont HeadingFont() {
    return SheetFont(11, true);
}
QFont TextFont() {
    return SheetFont(8.5);
}
QFont LabelFont() {
    return SheetFont(6);
}

// Counts the label strip in, unlike PlacedPatch::matrix, which covers the cells alone.
double MatrixWidth() {
    return kLabelSpace + kOutputPortCount * kCellSize;
}
double MatrixHeight() {
    return kLabelSpace + kInputPortCount * kCellSize;
}

// Converts between points and the writer's own units.
struct Units {
    // 600 / 72 gives 8.33 units per point, so a 9 point cell is 75 units wide. This holds only for
    // a writer whose resolution was set to kResolution.
    double perPoint = kResolution / 72.0;
    double operator()(double points) const { return points * perPoint; }
    QPointF operator()(const QPointF& p) const { return p * perPoint; }
    QRectF operator()(const QRectF& r) const {
        return {r.x() * perPoint, r.y() * perPoint, r.width() * perPoint, r.height() * perPoint};
    }
};

// The height in points of the paragraphs set in `width` points.
double TextHeight(const QStringList& paragraphs, double width, QPaintDevice* device) {
    const Units u;
    // Metrics taken for the device are in its units, so the width is scaled up on the way in and
    // each height divided back to points. The height of 1e9 leaves the wrapped text unlimited room
    // downwards.
    const QFontMetricsF metrics(TextFont(), device);
    double height = 0;
    for (const QString& paragraph : paragraphs)
        height += metrics
                      .boundingRect(QRectF(0, 0, u(width), 1e9), Qt::TextWordWrap | Qt::AlignLeft,
                                    paragraph)
                      .height() /
                  u.perPoint;
    return height;
}

Layout LayOutWith(const PatchSet& patches, const QPageSize& pageSize, QPaintDevice* device) {
    Layout layout;
    layout.page = QSizeF(pageSize.sizePoints()); // as the PDF states it, in whole points
    const double width = layout.page.width() - 2 * kMargin;
    const double textWidth = width - MatrixWidth() - kTextIndent;
    const double top = kMargin + kPageHeaderHeight;
    // On A4, 595 by 842 points, the blocks start at 36 + 22 = 58, and 842 - 58 - 36 - 16 = 732
    // points are left for them.
    const double available = layout.page.height() - top - kMargin - kPageFooterHeight;

    // Both lists are filled in patch order, so the block indexes that PackBlocks returns are patch
    // indexes and address either list.
    std::vector<double> heights;
    std::vector<double> textHeights;
    for (const Patch& patch : patches) {
        const double textHeight = TextHeight(PatchTexts(patch), textWidth, device);
        textHeights.push_back(textHeight);
        // The texts stand beside the matrix, so the taller of the two decides the height.
        heights.push_back(kHeadingHeight + std::max(MatrixHeight(), textHeight));
    }
    for (const std::vector<int>& page : PackBlocks(heights, available, kBlockGap)) {
        std::vector<PlacedPatch> placed;
        double y = top;
        for (int p : page) {
            const auto i = static_cast<size_t>(p);
            PlacedPatch block;
            block.patch = p;
            block.block = QRectF(kMargin, y, width, heights[i]);
            const double bodyTop = y + kHeadingHeight;
            block.matrix = QRectF(kMargin + kLabelSpace, bodyTop + kLabelSpace,
                                  kOutputPortCount * kCellSize, kInputPortCount * kCellSize);
            block.text =
                QRectF(kMargin + MatrixWidth() + kTextIndent, bodyTop, textWidth, textHeights[i]);
            placed.push_back(block);
            // Has to advance by the same gap that PackBlocks was given, or the blocks of a full
            // page would run into the footer.
            y += heights[i] + kBlockGap;
        }
        layout.pages.push_back(placed);
    }
    return layout;
}

// A filled dot where the patch connects the input to the output; a hollow one where it
// connects nothing and the device feeds the output from its default input.
void DrawDot(QPainter& painter, QPointF centre, bool byDefault) {
    // Leaves its own pen and brush set on the painter, so a caller sets them again before drawing
    // anything else.
    const Units u;
    const double radius = kCellSize * kDotRadius;
    if (byDefault) {
        painter.setPen(QPen(Qt::black, u(kHollowDotLine)));
        painter.setBrush(Qt::NoBrush);
        // The pen runs centred on the outline, half of it outside. With a radius of 9 * 0.32 =
        // 2.88 the ring is drawn at 2.48, and its outer edge lies at 2.88 again, the size of a
        // filled dot.
        const double r = radius - kHollowDotLine / 2;
        painter.drawEllipse(u(centre), u(r), u(r));
    } else {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        painter.drawEllipse(u(centre), u(radius), u(radius));
    }
}

// Draws the labels, then the grid, then the frame over the grid's edge, and the dots last so that
// no line crosses them.
void DrawMatrix(QPainter& painter, const QRectF& matrix, const Patch& patch) {
    const Units u;
    painter.setFont(LabelFont());
    painter.setPen(QPen(Qt::black, 0));
    for (int o = 0; o < kOutputPortCount; ++o) {
        const QRectF cell = MatrixCell(matrix, 0, o);
        // Moves the top row's cell up by 11 points, which leaves the label's box 2 points clear of
        // the matrix.
        painter.drawText(u(cell.translated(0, -kLabelSpace + 1)), Qt::AlignCenter,
                         QString::fromStdString(OutputPortName(o)));
    }
    for (int i = 0; i < kInputPortCount; ++i) {
        const QRectF cell = MatrixCell(matrix, i, 0);
        painter.drawText(u(cell.translated(-kLabelSpace, 0)), Qt::AlignCenter,
                         QString::fromStdString(InputPortName(i)));
    }
    painter.setPen(QPen(QColor(160, 160, 160), u(0.4)));
    painter.setBrush(Qt::NoBrush);
    for (int i = 0; i < kInputPortCount; ++i)
        for (int o = 0; o < kOutputPortCount; ++o)
            painter.drawRect(u(MatrixCell(matrix, i, o)));
    painter.setPen(QPen(Qt::black, u(0.8)));
    painter.drawRect(u(matrix));

    const auto sources = OutputSources(patch);
    for (int o = 0; o < kOutputPortCount; ++o) {
        const OutputSource source = sources[static_cast<size_t>(o)];
        // An output whose source is not one of the matrix's rows gets no dot.
        if (source.input < 0 || source.input >= kInputPortCount)
            continue;
        DrawDot(painter, MatrixCell(matrix, source.input, o).center(), source.byDefault);
    }
}

// What the two kinds of dot mean, at the right end of the page's header line: each dot
// stands before its text.
void DrawLegend(QPainter& painter, const QRectF& line) {
    const Units u;
    // Restored at the end, so the caller's font, pen and brush survive the legend.
    painter.save();
    painter.setFont(SheetFont(7.5));
    const QFontMetricsF metrics(painter.font(), painter.device());
    const struct {
        QString text;
        bool hollow;
    } entries[] = {
        {QStringLiteral("connected"), false},
        {QStringLiteral("no connection: the device feeds it from input 1 (default)"), true}};
    constexpr double kDotSpace = kCellSize + 2; // a dot and the room after it
    constexpr double kEntryGap = 12;
    // The width is summed up first so that the legend can end at the line's right edge. The
    // drawing loop has to advance by the same amounts: 11 points for a dot, then the text, and 12
    // between entries.
    double width = kEntryGap * static_cast<double>(std::size(entries) - 1);
    for (const auto& entry : entries)
        width += kDotSpace + metrics.horizontalAdvance(entry.text) / u.perPoint;
    double x = line.right() - width;
    for (const auto& entry : entries) {
        DrawDot(painter, QPointF(x + kCellSize / 2, line.top() + kLegendDotRise), entry.hollow);
        x += kDotSpace;
        const double textWidth = metrics.horizontalAdvance(entry.text) / u.perPoint;
        painter.setPen(Qt::black);
        // The extra point gives rounding some slack; it is not counted when x moves on.
        painter.drawText(u(QRectF(x, line.top(), textWidth + 1, line.height())),
                         Qt::AlignLeft | Qt::AlignTop, entry.text);
        x += textWidth + kEntryGap;
    }
    painter.restore();
}

void DrawPatch(QPainter& painter, const PlacedPatch& placed, const Patch& patch) {
    const Units u;
    painter.setPen(Qt::black);
    painter.setFont(HeadingFont());
    painter.drawText(
        u(QRectF(placed.block.left(), placed.block.top(), placed.block.width(), kHeadingHeight)),
        Qt::AlignLeft | Qt::AlignTop, PatchHeading(placed.patch, patch));
    DrawMatrix(painter, placed.matrix, patch);

    // Needed after the matrix: a filled dot leaves the painter without a pen, and text is not
    // drawn then.
    painter.setPen(Qt::black);
    painter.setFont(TextFont());
    const QFontMetricsF metrics(TextFont(), painter.device());
    double y = placed.text.top();
    for (const QString& paragraph : PatchTexts(patch)) {
        // Already in the writer's units, while y stays in points. Width and flags match those in
        // TextHeight, so the paragraphs end where the layout expects.
        const QRectF room(u(placed.text.left()), u(y), u(placed.text.width()), 1e9);
        const QRectF used = metrics.boundingRect(room, Qt::TextWordWrap | Qt::AlignLeft, paragraph);
        painter.drawText(QRectF(room.topLeft(), QSizeF(room.width(), used.height())),
                         Qt::TextWordWrap | Qt::AlignLeft, paragraph);
        y += used.height() / u.perPoint;
    }
}

} // namespace

// With 100 points of room, a gap of 10 and heights 40, 50 and 20, the second block brings the page
// to exactly 100 and still fits; the third would need 130 and starts a new page. The result is {0,
// 1}, {2}. No heights give no pages.
std::vector<std::vector<int>> PackBlocks(const std::vector<double>& heights, double available,
                                         double gap) {
    std::vector<std::vector<int>> pages;
    double used = 0;
    for (size_t i = 0; i < heights.size(); ++i) {
        const double needed =
            pages.empty() || pages.back().empty() ? heights[i] : used + gap + heights[i];
        if (pages.empty() || needed > available) {
            pages.emplace_back();
            // May exceed the room when the block is taller than a page. The next block then cannot
            // fit either, which leaves the tall one alone.
            used = heights[i];
        } else {
            used = needed;
        }
        pages.back().push_back(static_cast<int>(i));
    }
    return pages;
}

// Both numbers count from 0: input 2 and output 3 lie 18 points down and 27 across from the
// matrix's corner.
QRectF MatrixCell(const QRectF& matrix, int input, int output) {
    return {matrix.left() + output * kCellSize, matrix.top() + input * kCellSize, kCellSize,
            kCellSize};
}

QString PatchHeading(int index, const Patch& patch) {
    const QString name = QString::fromStdString(patch.patchName).trimmed();
    // The name goes in last, so a text such as %1 within it is not taken for a place to fill. A
    // name of nothing but spaces counts as empty after trimming.
    return QStringLiteral("Patch %1   %2")
        .arg(index + 1)
        .arg(name.isEmpty() ? QStringLiteral("(no name)") : name);
}

// Returns three paragraphs even for an empty patch, with "none" and "not set" standing in for what
// is missing.
QStringList PatchTexts(const Patch& patch) {
    const std::vector<std::string> chain = ChainEntryTexts(patch);
    auto processor = [](const char* which, const ProcessorBlock& block) {
        // Giving both texts in one call fills both places at once, so a percent sign in the
        // summary stays as it is.
        return QStringLiteral("Processor %1: %2")
            .arg(QLatin1String(which),
                 ProcessorInUse(block) ? QString::fromStdString(Join(ProcessorSummary(block), "; "))
                                       : QStringLiteral("not set"));
    };
    return {QStringLiteral("Patch chain: %1")
                .arg(chain.empty() ? QStringLiteral("none")
                                   : QString::fromStdString(Join(chain, "; "))),
            processor("A", patch.procA), processor("B", patch.procB)};
}

// Nothing is painted here; the writer serves only as the device to measure fonts against. Its
// resolution has to equal the one in Pdf for both to reach the same layout.
Layout LayOut(const PatchSet& patches, const QPageSize& pageSize) {
    QBuffer scratch;
    scratch.open(QIODevice::WriteOnly);
    QPdfWriter writer(&scratch);
    writer.setResolution(kResolution);
    writer.setPageSize(pageSize);
    return LayOutWith(patches, pageSize, &writer);
}

QByteArray Pdf(const PatchSet& patches, const QPageSize& pageSize) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner block ends the painter and then the writer before the buffer is read, because
        // the PDF is completed only when painting ends.
        QPdfWriter writer(&buffer);
        writer.setResolution(kResolution);
        writer.setPageSize(pageSize);
        // Puts the painter's origin at the corner of the paper. The layout already contains
        // kMargin, so margins of the writer would shift everything a second time.
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setTitle(QStringLiteral("Patch sheet"));
        writer.setCreator(QStringLiteral("Quelm Patch Bay Editor"));
        const Layout layout = LayOutWith(patches, pageSize, &writer);
        const Units u;
        QPainter painter(&writer);
        const int pageCount = static_cast<int>(layout.pages.size());
        for (int page = 0; page < pageCount; ++page) {
            // The writer starts out on its first page, so only the later ones are opened here.
            if (page > 0)
                writer.newPage();
            painter.setPen(Qt::black);
            painter.setFont(SheetFont(9, true));
            painter.drawText(
                u(QRectF(kMargin, kMargin, layout.page.width() - 2 * kMargin, kPageHeaderHeight)),
                Qt::AlignLeft | Qt::AlignTop, QStringLiteral("Quelm patch bay: patch sheet"));
            DrawLegend(painter, QRectF(kMargin, kMargin, layout.page.width() - 2 * kMargin,
                                       kPageHeaderHeight));
            painter.setFont(SheetFont(8));
            painter.drawText(u(QRectF(kMargin, layout.page.height() - kMargin - kPageFooterHeight,
                                      layout.page.width() - 2 * kMargin, kPageFooterHeight)),
                             Qt::AlignRight | Qt::AlignBottom,
                             QStringLiteral("Page %1 of %2").arg(page + 1).arg(pageCount));
            const auto& blocks = layout.pages[static_cast<size_t>(page)];
            for (size_t b = 0; b < blocks.size(); ++b) {
                if (b > 0) { // a rule between two patches
                    painter.setPen(QPen(QColor(190, 190, 190), u(0.5)));
                    // Half of the 10 point gap above the block, so the rule lies 5 points from
                    // either patch.
                    const double y = blocks[b].block.top() - kBlockGap / 2;
                    painter.drawLine(QPointF(u(kMargin), u(y)),
                                     QPointF(u(layout.page.width() - kMargin), u(y)));
                }
                DrawPatch(painter, blocks[b], patches[static_cast<size_t>(blocks[b].patch)]);
            }
        }
    }
    return buffer.data();
}

QPageSize PageSizeForLocale() {
    // Only the US system selects Letter; a locale with the UK's imperial system gets A4.
    return QLocale().measurementSystem() == QLocale::ImperialUSSystem ? QPageSize(QPageSize::Letter)
                                                                      : QPageSize(QPageSize::A4);
}

} // namespace PatchSheet

void TForm1::ExportPatchSheet1Click() {
    // Named after the set's file and beside it, when the set came from one.
    const QFileInfo setFile(setFile_);
    // Only the last suffix is replaced: "live.old.set" proposes "live.old.pdf". An unsaved set
    // proposes no name.
    const QString proposed =
        setFile_.isEmpty()
            ? QString()
            : setFile.absoluteDir().filePath(setFile.completeBaseName() + QStringLiteral(".pdf"));
    const QString path = FileDialog::GetSaveFileName(
        this,
        {QStringLiteral("Export Patch Sheet"), QStringLiteral("PDF Files (*.PDF)|*.PDF"),
         QStringLiteral("pdf"), proposed, AskReplacingWith(QStringLiteral("the patch sheet"))});
    // No path was chosen, so nothing is written or reported.
    if (path.isEmpty())
        return;
    // The whole sheet is built in memory before the file is written.
    WriteFileBytes(path, PatchSheet::Pdf(Patches, PatchSheet::PageSizeForLocale()));
    TellSaved(path);
}
