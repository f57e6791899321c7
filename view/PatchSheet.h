#pragma once
// The printable patch sheet: every patch of the set with its name, a small routing matrix
// (inputs down, outputs across, a dot where an input feeds an output: filled where the patch
// connects them, hollow at input 1 where it connects nothing and the device uses its
// default), its patch-chain entries and what its processors do. A legend on every page says
// what the dots mean. Patches are never split across pages.
//
// The layout is worked out in points (1/72 inch) from the top left corner of the page, so
// it can be checked without drawing; the PDF is drawn from the same layout.

#include "model/PatchSet.h"

#include <QByteArray>
#include <QPageSize>
#include <QRectF>
#include <QString>

#include <vector>

namespace PatchSheet {

constexpr double kMargin = 36;         // points around the printed area
constexpr double kCellSize = 9;        // one matrix cell
constexpr double kBlockGap = 10;       // between two patches
constexpr double kDotRadius = 0.32;    // of a matrix dot, in cells
constexpr double kHollowDotLine = 0.8; // points: the ring of a default input's dot

struct PlacedPatch {
    int patch = 0; // index 0..49
    QRectF block;  // everything of the patch
    QRectF matrix; // the matrix cells, without their port labels
    QRectF text;   // name, chain entries and processors
};

struct Layout {
    QSizeF page; // points
    std::vector<std::vector<PlacedPatch>> pages;
};

// Packs blocks of the given heights, in order, onto pages with `available` points of room:
// a page takes blocks (with the gap between them) while they fit; a block taller than a
// page gets a page of its own. Returns the block indexes of each page.
std::vector<std::vector<int>> PackBlocks(const std::vector<double>& heights, double available,
                                         double gap);

// Where the cell of an input (row) and an output (column) lies inside the matrix.
QRectF MatrixCell(const QRectF& matrix, int input, int output);

// The texts beside the matrix, one paragraph each.
QStringList PatchTexts(const Patch& patch);
QString PatchHeading(int index, const Patch& patch);

Layout LayOut(const PatchSet& patches, const QPageSize& pageSize);

// The sheet as the bytes of a PDF file.
QByteArray Pdf(const PatchSet& patches, const QPageSize& pageSize);

// A4, or US Letter where the user's locale measures in inches.
QPageSize PageSizeForLocale();

} // namespace PatchSheet
