/*
 * Presents a patch set as a read-only table with one row for each patch, to be shown by a Qt view.
 * The view asks data for one cell and one role at a time, and each column answers with a form
 * suited to that role: short text to display, longer text for tooltips and screen readers, and a
 * separate value to sort by. The number of rows is fixed, so Refresh only has to announce that the
 * contents changed.
 */
#include "view/PatchListModel.h"

#include "model/PatchSummary.h"

#include <QFontDatabase>

namespace {

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

QString ProcessorText(const ProcessorBlock& block) {
    return ProcessorInUse(block) ? QStringLiteral("set") : QStringLiteral("-");
}

} // namespace

PatchListModel::PatchListModel(const PatchSet& patches, QObject* parent)
    : QAbstractTableModel(parent), patches_(patches) {}

int PatchListModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and cells of a table have no children. Answering with the full
    // count there would make it look like an endless tree.
    return parent.isValid() ? 0 : kPatchCount;
}

int PatchListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant PatchListModel::data(const QModelIndex& index, int role) const {
    // Qt may ask with an invalid index, and the row is used directly to index the set, so both are
    // ruled out first.
    if (!index.isValid() || index.row() >= kPatchCount)
        return {};
    const Patch& patch = patches_[static_cast<size_t>(index.row())];
    const int number = index.row() + 1;
    const bool display = role == Qt::DisplayRole;
    switch (index.column()) {
    case Number:
        if (display || role == Qt::AccessibleTextRole)
            return QString::number(number);
        // A number and not its text, so 2 sorts before 10; as strings, "10" would come first.
        if (role == SortRole)
            return number;
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        break;
    case Name:
        if (display || role == SortRole || role == Qt::AccessibleTextRole)
            return Text(patch.patchName);
        break;
    case Routing:
        if (display || role == SortRole)
            return Text(RoutingShortForm(patch));
        if (role == Qt::ToolTipRole || role == Qt::AccessibleTextRole)
            return Text(RoutingInWords(patch));
        if (role == Qt::FontRole) // the short form lines up in a fixed-pitch face
            return QFontDatabase::systemFont(QFontDatabase::FixedFont);
        break;
    case Chain:
        // The same entries are joined on one line for the cell and one to a line for the tooltip.
        if (display || role == SortRole || role == Qt::AccessibleTextRole)
            return Text(Join(ChainEntryTexts(patch), "; "));
        if (role == Qt::ToolTipRole) // the whole list, where the column cuts it short
            return Text(Join(ChainEntryTexts(patch), "\n"));
        break;
    case ProcessorA:
    case ProcessorB: {
        const ProcessorBlock& block = index.column() == ProcessorA ? patch.procA : patch.procB;
        if (display)
            return ProcessorText(block);
        // A bool keeps the patches that use the processor together when sorted, apart from those
        // that do not.
        if (role == SortRole)
            return ProcessorInUse(block);
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignCenter);
        // The cell shows only "set" or "-", so the settings themselves are given here, and a
        // screen reader gets "not set" in place of a dash.
        if (role == Qt::ToolTipRole || role == Qt::AccessibleTextRole)
            return ProcessorInUse(block) ? Text(Join(ProcessorSummary(block), "; "))
                                         : QStringLiteral("not set");
        break;
    }
    default:
        break;
    }
    // Roles a column does not handle end here. The invalid QVariant tells the view to use its own
    // default.
    return {};
}

QVariant PatchListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Rows get no header text, as the patch number has a column of its own.
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole) {
        switch (section) {
        case Number:
            return QStringLiteral("No.");
        case Name:
            return QStringLiteral("Name");
        case Routing:
            return QStringLiteral("Routing (output:input, * default)");
        case Chain:
            return QStringLiteral("Patch chain (output: patch ch channel)");
        case ProcessorA:
            return QStringLiteral("Proc A");
        case ProcessorB:
            return QStringLiteral("Proc B");
        default:
            break;
        }
    }
    if (role == Qt::ToolTipRole || role == Qt::AccessibleDescriptionRole) {
        switch (section) {
        case Number:
            return QStringLiteral("Patch number");
        case Routing:
            return QStringLiteral("For each output, the input that feeds it; * marks input 1, "
                                  "which the device uses for an output with no connection");
        case ProcessorA:
        case ProcessorB:
            return QStringLiteral("Whether the processor has any setting");
        // Name and Chain have no further explanation and fall through to the empty result.
        default:
            break;
        }
    }
    return {};
}

void PatchListModel::Refresh() {
    // Both corners are inclusive, hence the two minus ones. Reporting changed data instead of a
    // model reset lets views keep their selection and scroll position.
    emit dataChanged(index(0, 0), index(kPatchCount - 1, ColumnCount - 1));
}
