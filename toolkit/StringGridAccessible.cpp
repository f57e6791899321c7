/*
 * Presents a StringGrid to assistive technology as a table and replaces Qt's own focus reports for
 * it. Qt asks Factory for a GridTable, which makes a GridCell when a cell is first asked for and
 * deletes its cells when it goes. Neither class stores text or position state that can change:
 * they read the grid at each question, so the grid must be up to date before it sends an event.
 * Update sits in front of the handler installed earlier, or of the platform, and holds back focus
 * events for the grid or editor as a whole.
 */
#include "toolkit/StringGridAccessible.h"

#include "toolkit/StringGrid.h"

#include <QAccessibleWidget>
#include <QLineEdit>
#include <QPointer>
#include <QWindow>

#include <vector>

namespace {

class GridTable;

// One cell. Its identity lasts as long as the table's, so a screen reader can keep it.
class GridCell : public QAccessibleInterface, public QAccessibleTableCellInterface {
  public:
    GridCell(StringGrid* grid, int column, int row) : grid_(grid), column_(column), row_(row) {}

    bool isValid() const override { return !grid_.isNull(); }
    // A cell is no QObject; events name it by the grid and a child index.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return grid_ ? grid_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override {
        // Asks Qt for the grid's registered interface, so each cell gets the same GridTable;
        // indexOfChild relies on that when it compares pointers.
        return QAccessible::queryAccessibleInterface(grid_.data());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override {
        if (!grid_)
            return QString();
        switch (t) {
        case QAccessible::Name:
        case QAccessible::Value:
            return grid_->cell(column_, row_);
        case QAccessible::Description:
            // Only the current cell carries the news. Once the grid clears it or moves on, the
            // same question gives the place alone.
            if (grid_->currentCell() == QPoint(column_, row_) && !grid_->news().isEmpty())
                return grid_->news() + QStringLiteral(". ") + grid_->cellPlace(column_, row_);
            return grid_->cellPlace(column_, row_);
        default:
            return QString();
        }
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!grid_)
            return QRect();
        // The grid's coordinates already include scrolling; a row scrolled away gives a rectangle
        // outside the grid, which state reports as invisible.
        const QRect box = grid_->cellGeometry(column_, row_);
        return QRect(grid_->mapToGlobal(box.topLeft()), box.size());
    }
    QAccessible::Role role() const override { return QAccessible::Cell; }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!grid_)
            return s;
        const bool current = grid_->currentCell() == QPoint(column_, row_);
        s.focusable = true;
        s.selectable = true;
        s.editable = true;
        s.selected = current;
        // True also while the in-place editor holds the real focus, since the editor is not shown
        // as an element of its own.
        s.focused = current && grid_->hasFocusWithin();
        // A cell that is only partly in sight still counts as visible.
        s.invisible = !grid_->isVisible() ||
                      !grid_->cellGeometry(column_, row_).intersects(grid_->contentsRect());
        s.disabled = !grid_->isEnabled();
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType t) override {
        // The cast matters: the class has two bases, and the caller reads the void pointer as the
        // table cell part, which lies at another address than the object's start.
        if (t == QAccessible::TableCellInterface)
            return static_cast<QAccessibleTableCellInterface*>(this);
        return nullptr;
    }

    bool isSelected() const override {
        return grid_ && grid_->currentCell() == QPoint(column_, row_);
    }
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return column_; }
    int rowIndex() const override { return row_; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

  private:
    // Turns null when the grid is destroyed. A reader may still hold the cell then, so the methods
    // that read the grid test it first.
    QPointer<StringGrid> grid_;
    const int column_;
    const int row_;
};

// The grid: a table whose children are its cells, row by row. The in-place editor and the
// scroll bar are the grid's own parts, not cells.
class GridTable : public QAccessibleWidget, public QAccessibleTableInterface {
  public:
    explicit GridTable(StringGrid* grid)
        : QAccessibleWidget(grid, QAccessible::Table),
          cells_(static_cast<size_t>(grid->columnCount() * grid->rowCount()), 0) {}

    // Registered interfaces belong to Qt's cache, so they are removed by id and not with delete.
    ~GridTable() override {
        for (QAccessible::Id id : cells_)
            if (id)
                QAccessible::deleteAccessibleInterface(id);
    }

    StringGrid* grid() const { return static_cast<StringGrid*>(widget()); }

    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    int childCount() const override { return static_cast<int>(cells_.size()); }
    // Must count as the grid does in its events: with 2 columns, child 7 is row 3, column 1, as 3
    // * 2 + 1 = 7.
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= childCount())
            return nullptr;
        const int columns = grid()->columnCount();
        return cellAt(index / columns, index % columns);
    }
    // The reverse of child. Gives -1 for an interface that is no table cell or belongs to another
    // table.
    int indexOfChild(const QAccessibleInterface* child) const override {
        const auto* cell = const_cast<QAccessibleInterface*>(child)->tableCellInterface();
        if (!cell || cell->table() != this)
            return -1;
        return cell->rowIndex() * grid()->columnCount() + cell->columnIndex();
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        for (int i = 0; i < childCount(); ++i) {
            QAccessibleInterface* cell = child(i);
            // Both the point and the cell's rectangle are in screen coordinates. Rows scrolled
            // away are skipped, since their rectangles may cover places outside the grid.
            if (!cell->state().invisible && cell->rect().contains(x, y))
                return cell;
        }
        return nullptr;
    }
    QAccessibleInterface* focusChild() const override {
        if (!grid()->hasFocusWithin())
            return nullptr;
        const QPoint current = grid()->currentCell();
        return cellAt(current.y(), current.x());
    }

    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override {
        if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
            return nullptr;
        // A reference, so the new id is stored for the next call and the same interface is
        // returned each time. cells_ is mutable because this const method fills it.
        QAccessible::Id& id = cells_[static_cast<size_t>(row * columnCount() + column)];
        if (!id)
            id = QAccessible::registerAccessibleInterface(new GridCell(grid(), column, row));
        return QAccessible::accessibleInterface(id);
    }
    // The current cell counts as the selected one, in line with GridCell::isSelected. Rows and
    // columns are never selected, and requests to select them are refused.
    int selectedCellCount() const override { return 1; }
    QList<QAccessibleInterface*> selectedCells() const override {
        const QPoint current = grid()->currentCell();
        return {cellAt(current.y(), current.x())};
    }
    QString columnDescription(int column) const override { return grid()->columnName(column); }
    QString rowDescription(int row) const override { return QString::number(row + 1); }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    int columnCount() const override { return grid()->columnCount(); }
    int rowCount() const override { return grid()->rowCount(); }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    // Nothing to adjust: the table's size is fixed and its cells read their text from the grid.
    void modelChange(QAccessibleTableModelChangeEvent*) override {}

  private:
    mutable std::vector<QAccessible::Id> cells_; // made at the first question
};

// Qt asks with the class name of an object and then those of its base classes. A null answer
// leaves the object to other factories; a table returned here passes to Qt's cache.
QAccessibleInterface* Factory(const QString& className, QObject* object) {
    if (className == QLatin1String("StringGrid") && object && object->isWidgetType())
        return new GridTable(static_cast<StringGrid*>(object));
    return nullptr;
}

QAccessible::UpdateHandler otherHandler = nullptr; // installed before ours, if any

// Qt tells that a widget has the focus as it takes it. For a grid and its in-place editor
// that would be told two or three times as the focus enters, and never as the current cell
// moves with the editor open; the grid tells its current cell itself instead.
bool IsFocusOfGridOrEditor(const QAccessibleEvent* event) {
    // A child index below 0 means the widget itself. The grid's own reports carry a cell's index
    // and so pass.
    if (event->type() != QAccessible::Focus || event->child() >= 0)
        return false;
    return StringGrid::of(qobject_cast<QWidget*>(event->object())) != nullptr;
}

void Update(QAccessibleEvent* event) {
    if (IsFocusOfGridOrEditor(event))
        return;
    if (otherHandler) {
        otherHandler(event);
        return;
    }
    // A table's model change was handed to the table before this handler ran, and the
    // platform's bridge takes no notice of it; passed on, the table would take it twice.
    if (event->type() == QAccessible::TableModelChanged)
        return;
    // On to the platform, as without a handler; whatever handler is installed by then
    // comes back afterwards.
    const QAccessible::UpdateHandler installed = QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(installed);
}

} // namespace

void StringGridAccessible::InstallFactory() {
    // Every grid's constructor comes through here, but the static runs the block once. A second
    // run would get Update back as the earlier handler, and Update would then call itself forever.
    static const bool installed = [] {
        QAccessible::installFactory(Factory);
        otherHandler = QAccessible::installUpdateHandler(Update);
        return true;
    }();
    Q_UNUSED(installed);
}
