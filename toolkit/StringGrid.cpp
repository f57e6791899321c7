/*
 * Paints a scrollable grid of text cells and lays one shared line edit over the current cell.
 * Clicks and keys lead to moveTo and makeCurrent, which store the typed text, change current_ and
 * scroll; showEditor then loads the new cell into the editor. topRow_ only follows the scroll bar,
 * so code scrolls by setting the bar's value. Typed text lives in the editor until
 * commitPendingEdit copies it to current_'s cell, so that has to happen before current_ changes.
 * Focus reports to assistive technology are queued until the event at hand is done, so several
 * changes in one event give one report.
 */
#include "toolkit/StringGrid.h"

#include "toolkit/StringGridAccessible.h"

#include <QAccessible>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>
#include <algorithm>
#include <optional>
#include <utility>

StringGrid::StringGrid(int columns, int rows, QWidget* parent)
    : QFrame(parent), columns_(columns), rows_(rows),
      columnWidths_(static_cast<size_t>(columns), 64), cells_(static_cast<size_t>(columns * rows)),
      scrollBar_(new QScrollBar(Qt::Vertical, this)) {
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setFocusPolicy(Qt::StrongFocus);
    // A click on the scroll bar must not take the focus from the open editor.
    scrollBar_->setFocusPolicy(Qt::NoFocus);
    // The one place that writes topRow_. The slot runs inside setValue and setRange, so topRow_ is
    // up to date when those calls return.
    connect(scrollBar_, &QScrollBar::valueChanged, this, [this](int top) {
        topRow_ = top;
        if (isEditing()) {
            // With topRow_ 3 and 5 visible rows, rows 3 to 7 keep the editor; a current cell in
            // row 8 has it closed and its text stored.
            if (current_.y() >= topRow_ && current_.y() < topRow_ + visibleRows())
                placeEditor();
            else
                closeEditor(true); // its cell scrolled out of sight
        }
        update();
    });
    // The grid's own focus events cannot tell whether the focus left, since it also moves between
    // the grid and its editor. The application's signal names both widgets.
    connect(qApp, &QApplication::focusChanged, this, &StringGrid::focusChanged);
    StringGridAccessible::InstallFactory();
}

// Throws std::out_of_range for a column outside the grid, unlike cell and setCell, which put up
// with one.
void StringGrid::setColumnWidth(int column, int width) {
    columnWidths_.at(static_cast<size_t>(column)) = width;
    update();
}

void StringGrid::setColumnNames(const QStringList& names) {
    columnNames_ = names;
}

// The list may be shorter than the grid or unset: column 2 without a name is told as "Column 3".
QString StringGrid::columnName(int column) const {
    return column >= 0 && column < columnNames_.size()
               ? columnNames_[column]
               : QStringLiteral("Column %1").arg(column + 1);
}

QString StringGrid::cellPlace(int column, int row) const {
    const QString place = QStringLiteral("%1, row %2").arg(columnName(column)).arg(row + 1);
    return accessibleName().isEmpty() ? place : accessibleName() + QStringLiteral(", ") + place;
}

void StringGrid::setRowHeight(int height) {
    // visibleRows and mousePressEvent divide by the height, so it never falls below 1.
    rowHeight_ = std::max(1, height);
    layOut();
}

// Cells are stored row by row: with 3 columns, column 2 of row 4 is at 4 * 3 + 2 = 14. The
// accessibility events use the same number as the cell's child index.
std::optional<size_t> StringGrid::indexOf(int column, int row) const {
    if (column < 0 || column >= columns_ || row < 0 || row >= rows_)
        return std::nullopt;
    return static_cast<size_t>(row * columns_ + column);
}

QString StringGrid::cell(int column, int row) const {
    const std::optional<size_t> index = indexOf(column, row);
    return index ? cells_[*index] : QString();
}

// A cell outside the grid is ignored. modified_ stays as it is, because that flag stands for the
// user's changes only.
void StringGrid::setCell(int column, int row, const QString& text) {
    const std::optional<size_t> index = indexOf(column, row);
    if (!index)
        return;
    // Comes before the comparison with the stored text: even when that text stays the same, the
    // editor may hold typed text that has to go.
    if (isEditing() && current_ == QPoint(column, row)) {
        editor_->setText(text);
        editor_->selectAll();
    }
    QString& content = cells_[*index];
    if (content == text)
        return;
    content = text;
    // Only the cell: the frame and the scroll bar stay as they are.
    update(cellRect(column, row).intersected(cellArea()));
    // Comes after the text is stored, because the cell's accessible name is read back from the
    // grid.
    announceText(column, row);
}

// Goes through setCell so that an open editor is emptied too, and cells that are already empty
// cause no repaint or report.
void StringGrid::clearCells() {
    for (int row = 0; row < rows_; ++row)
        for (int column = 0; column < columns_; ++column)
            setCell(column, row, QString());
}

void StringGrid::showFromTop() {
    if (!hasFocusWithin())
        makeCurrent(0, 0);
    // Scrolling may take the current cell out of sight while the grid has the focus. The scroll
    // bar's slot then stores the typed text and closes the editor.
    scrollBar_->setValue(0);
}

void StringGrid::commitPendingEdit() {
    if (!isEditing())
        return;
    // The index needs no check: whoever calls makeCurrent clamps or tests the position first, so
    // current_ lies within the grid.
    QString& content = cells_[*indexOf(current_.x(), current_.y())];
    // Opening and leaving a cell without a change must neither set modified_ nor report new text.
    if (content == editor_->text())
        return;
    content = editor_->text();
    modified_ = true;
    announceText(current_.x(), current_.y());
}

bool StringGrid::isEdited() const {
    return modified_ || (isEditing() && editor_->text() != cell(current_.x(), current_.y()));
}

bool StringGrid::hasFocusWithin() const {
    // The application has no focus widget while another program is active, so the answer is then
    // false even if the editor is still open.
    return contains(QApplication::focusWidget());
}

void StringGrid::editCell(int column, int row) {
    // Positions outside are moved to the nearest cell: column 9 of a grid with 3 columns becomes
    // column 2.
    makeCurrent(std::clamp(column, 0, columns_ - 1), std::clamp(row, 0, rows_ - 1));
    showEditor();
}

QLineEdit* StringGrid::openEditor() const {
    return isEditing() ? editor_ : nullptr;
}

// --- Drawing ---------------------------------------------------------------------------

QRect StringGrid::cellArea() const {
    return contentsRect().adjusted(0, 0, -scrollBar_->width(), 0);
}

// Takes scrolling into account: with topRow_ 2 and a height of 24, row 4 starts 48 pixels below
// the area's top and row 1 starts 24 above it. The column must exist; the row may be out of sight.
QRect StringGrid::cellRect(int column, int row) const {
    const QRect area = cellArea();
    int x = area.left();
    for (int c = 0; c < column; ++c)
        x += columnWidths_[static_cast<size_t>(c)];
    return QRect(x, area.top() + (row - topRow_) * rowHeight_,
                 columnWidths_[static_cast<size_t>(column)], rowHeight_);
}

int StringGrid::visibleRows() const {
    // Counts whole rows: 130 pixels at a height of 24 give 5. The minimum of 1 matters in a very
    // low grid, where scrollToRow would otherwise scroll one row past its target.
    return std::max(1, cellArea().height() / rowHeight_);
}

void StringGrid::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event); // the frame
    QPainter painter(this);
    const QRect area = cellArea();
    // Keeps a partly visible last row and wide columns from being painted over the frame.
    painter.setClipRect(area);
    painter.fillRect(area, palette().base());

    QStyleOption option;
    option.initFrom(this);
    const QColor lineColor = QColor::fromRgba(
        static_cast<QRgb>(style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this)));
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    // With the editor closed, the focused grid marks its current cell.
    const bool markCurrent = hasFocus() && !isEditing();
    for (int row = topRow_; row < rows_; ++row) {
        for (int column = 0; column < columns_; ++column) {
            const QRect box = cellRect(column, row);
            // Rows are painted downwards, so the first cell that starts below the area ends the
            // painting, not just its row.
            if (box.top() > area.bottom())
                return;
            const QRect inside = box.adjusted(0, 0, -1, -1); // right and bottom: grid lines
            const bool marked = markCurrent && current_ == QPoint(column, row);
            if (marked)
                painter.fillRect(inside, palette().highlight());
            const QString& content = cells_[*indexOf(column, row)];
            if (!content.isEmpty()) {
                painter.setPen(
                    palette().color(marked ? QPalette::HighlightedText : QPalette::Text));
                painter.drawText(inside.adjusted(margin, 0, -margin, 0),
                                 Qt::AlignLeft | Qt::AlignVCenter, content);
            }
            // Set anew for each cell, since drawing the text changed the pen.
            painter.setPen(lineColor);
            painter.drawLine(box.topRight(), box.bottomRight());
            painter.drawLine(box.bottomLeft(), box.bottomRight());
        }
    }
}

void StringGrid::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    layOut();
}

// Runs on every change of size or row height, as both decide how many rows fit and so how far the
// bar can scroll.
void StringGrid::layOut() {
    const QRect inside = contentsRect();
    const int width = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scrollBar_);
    // QRect::right() is the last pixel inside, hence the + 1: with right 100 and a width of 16,
    // the bar covers 85 to 100.
    scrollBar_->setGeometry(inside.right() - width + 1, inside.top(), width, inside.height());
    // The last page is full: 32 rows with 10 visible give top rows 0 to 22. A smaller range may
    // lower the value and so topRow_, which is why the editor is placed afterwards.
    scrollBar_->setRange(0, std::max(0, rows_ - visibleRows()));
    scrollBar_->setPageStep(visibleRows());
    if (isEditing())
        placeEditor();
}

// --- Input -----------------------------------------------------------------------------

void StringGrid::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    const QRect area = cellArea();
    if (event->button() != Qt::LeftButton || !area.contains(at)) {
        QFrame::mousePressEvent(event);
        return;
    }
    // With topRow_ 3, a height of 24 and a click 59 pixels below the area's top, 59 / 24 = 2 gives
    // row 5.
    const int row = topRow_ + (at.y() - area.top()) / rowHeight_;
    int column = 0;
    // Adds up the widths until the click lies left of a column's right edge. A click beyond the
    // last column leaves column equal to columns_ and is dropped below.
    for (int left = area.left(); column < columns_; ++column) {
        left += columnWidths_[static_cast<size_t>(column)];
        if (at.x() < left)
            break;
    }
    if (row < rows_ && column < columns_)
        moveTo(column, row);
}

void StringGrid::wheelEvent(QWheelEvent* event) {
    QCoreApplication::sendEvent(scrollBar_, event);
}

// Shared by the grid and its editor. Left and Right are absent because the open editor needs them
// for its text cursor. At the top or bottom row the key is still consumed, though the cell stays
// the same.
bool StringGrid::handleMoveKey(int key) {
    const int column = current_.x();
    const int row = current_.y();
    switch (key) {
    case Qt::Key_Up:
        moveTo(column, std::max(row - 1, 0));
        return true;
    case Qt::Key_Down:
        moveTo(column, std::min(row + 1, rows_ - 1));
        return true;
    default:
        return false;
    }
}

bool StringGrid::handleLeaveKey(const QKeyEvent* event) {
    // Ctrl+Tab and Ctrl+Shift+Tab leave the grid at once, as they leave Qt's item views.
    const int key = event->key();
    if (!(event->modifiers() & Qt::ControlModifier) ||
        (key != Qt::Key_Tab && key != Qt::Key_Backtab))
        return false;
    // Shift+Tab may arrive as Key_Backtab or as Key_Tab with Shift; both go backwards.
    const bool next = key == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier);
    closeEditor(true);
    // The base class is called by name because the grid's own override would step to the next
    // cell. The editor is hidden by now, so it is no stop on the way.
    QFrame::focusNextPrevChild(next);
    return true;
}

void StringGrid::keyPressEvent(QKeyEvent* event) {
    // Reached with the editor closed: the grid itself has the focus.
    if (handleLeaveKey(event) || handleMoveKey(event->key()))
        return;
    switch (event->key()) {
    case Qt::Key_Left:
        moveTo(std::max(current_.x() - 1, 0), current_.y());
        return;
    case Qt::Key_Right:
        moveTo(std::min(current_.x() + 1, columns_ - 1), current_.y());
        return;
    case Qt::Key_F2:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        showEditor();
        return;
    default:
        break;
    }
    // Characters with Ctrl or Alt are left to the base class, so they start no edit.
    const bool typed = !event->text().isEmpty() && event->text().at(0).isPrint() &&
                       !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (!typed) {
        QFrame::keyPressEvent(event);
        return;
    }
    showEditor(); // the typed text replaces the cell's, which the editor opens selected
    // showEditor has made the editor if there was none. The event passes eventFilter, which lets
    // characters through to the line edit.
    QCoreApplication::sendEvent(editor_, event);
}

// Sees the editor's key presses before the line edit does; returning true keeps them from it. Tab
// is not handled here: Qt passes it from the editor to its parent's focusNextPrevChild.
bool StringGrid::eventFilter(QObject* watched, QEvent* event) {
    if (watched != editor_ || event->type() != QEvent::KeyPress)
        return QFrame::eventFilter(watched, event);
    const auto* keyEvent = static_cast<QKeyEvent*>(event);
    const int key = keyEvent->key();
    if (handleLeaveKey(keyEvent) || handleMoveKey(key))
        return true;
    switch (key) {
    case Qt::Key_Escape:
        closeEditor(false);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        closeEditor(true);
        return true;
    default:
        return false;
    }
}

bool StringGrid::focusNextPrevChild(bool next) {
    // Tab and Shift+Tab, from the grid or its editor.
    const int index = current_.y() * columns_ + current_.x() + (next ? 1 : -1);
    if (isVisible() && index >= 0 && index < columns_ * rows_) {
        moveTo(index % columns_, index / columns_);
        return true;
    }
    closeEditor(true);
    return QFrame::focusNextPrevChild(next);
}

// Runs for the grid itself, not for its editor. It picks the cell to start from, then opens it,
// which passes the focus on to the editor.
void StringGrid::focusInEvent(QFocusEvent* event) {
    QFrame::focusInEvent(event);
    update();
    const Qt::FocusReason reason = event->reason();
    // Come by the keyboard from another control, the user starts at the entry, not at the
    // cell last left.
    if (!handingFocusBack_ && (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                               reason == Qt::ShortcutFocusReason))
        makeCurrent(0, entryRow());
    // A click opens the cell it hits; after a menu or the editor handing the focus back,
    // the editor stays closed.
    if (handingFocusBack_ || reason == Qt::MouseFocusReason || reason == Qt::PopupFocusReason)
        return;
    showEditor();
}

void StringGrid::focusOutEvent(QFocusEvent* event) {
    QFrame::focusOutEvent(event);
    update();
}

void StringGrid::focusChanged(QWidget* old, QWidget* now) {
    if (!contains(old) && contains(now))
        announceCurrentLater(); // by the keyboard, a click, or back from another window
    // Left only for another control of the same window: another window or program taking
    // the focus leaves the grid as it is, and the focus comes back to it.
    if (contains(old) && !contains(now))
        dropNews();
    // now is null when the focus goes to another program, so the editor stays open in that case.
    if (contains(old) && now && !contains(now) && now->window() == window()) {
        // Closed before the signal, so that handlers of exited read the stored text. The window's
        // focus is already on the other control, so closeEditor does not take it back.
        closeEditor(true);
        emit exited();
    }
}

bool StringGrid::contains(const QWidget* widget) const {
    return widget && (widget == this || isAncestorOf(widget));
}

// --- The in-place editor ---------------------------------------------------------------

bool StringGrid::isEditing() const {
    // Asks isHidden, not isVisible: an editor left open in a window or page that is itself hidden
    // still counts, and its text can still be stored.
    return editor_ && !editor_->isHidden();
}

void StringGrid::makeCurrent(int column, int row) {
    // Must come before current_ changes, or the typed text would land in the new cell.
    commitPendingEdit();
    const bool moved = current_ != QPoint(column, row);
    if (moved && !news_.isEmpty()) {
        if (newsArriving_)
            newsDropped_ = current_; // the news goes on with the current cell
        else
            dropNews();
    }
    // Set before scrolling: the scroll bar's slot checks whether current_ is in sight and would
    // otherwise judge the cell just left.
    current_ = QPoint(column, row);
    scrollToRow(row);
    if (moved && hasFocusWithin())
        announceCurrentLater();
}

int StringGrid::entryRow() const {
    for (int row = 0; row < rows_; ++row)
        for (int column = 0; column < columns_; ++column)
            if (!cell(column, row).isEmpty())
                return row;
    return 0;
}

// Safe to call for the cell already current: makeCurrent stores the typed text first, so
// showEditor loads that same text again, now selected.
void StringGrid::moveTo(int column, int row) {
    makeCurrent(column, row);
    if (hasFocusWithin())
        showEditor();
    else
        update();
}

// Scrolls no further than needed: with topRow_ 0 and 5 visible rows, row 7 gives 7 - 5 + 1 = 3, so
// rows 3 to 7 show. A row already in sight moves nothing.
void StringGrid::scrollToRow(int row) {
    if (row < topRow_)
        scrollBar_->setValue(row);
    else if (row >= topRow_ + visibleRows())
        scrollBar_->setValue(row - visibleRows() + 1);
}

void StringGrid::showEditor() {
    if (!editor_) {
        editor_ = new QLineEdit(this);
        editor_->setFrame(false);
        editor_->hide();
        editor_->installEventFilter(this);
        // textEdited comes only from the user's typing, not from setText, so loading a cell or
        // calling setCell does not emit edited.
        connect(editor_, &QLineEdit::textEdited, this, &StringGrid::edited);
    }
    // Scrolling goes first, since the editor's place depends on topRow_.
    scrollToRow(current_.y());
    editor_->setText(cell(current_.x(), current_.y()));
    editor_->selectAll();
    nameEditor();
    placeEditor();
    editor_->show();
    // Comes after show, because a hidden widget cannot take the focus at once.
    editor_->setFocus(Qt::OtherFocusReason);
    update();
}

void StringGrid::placeEditor() {
    // One pixel less to the right and below leaves the cell's grid lines visible.
    const QRect box = cellRect(current_.x(), current_.y()).adjusted(0, 0, -1, -1);
    editor_->setGeometry(box.intersected(cellArea()));
}

void StringGrid::closeEditor(bool commit) {
    if (!isEditing())
        return;
    if (commit)
        commitPendingEdit();
    // Hiding the widget that has the focus would send the focus on to the next control.
    if (window()->focusWidget() == editor_) {
        // setFocus runs focusInEvent before it returns. Without the flag, that would open the
        // editor again while it is being closed.
        handingFocusBack_ = true;
        setFocus(Qt::OtherFocusReason);
        handingFocusBack_ = false;
    }
    editor_->hide();
    update();
}

// --- Assistive technology --------------------------------------------------------------

void StringGrid::announceText(int column, int row) {
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent changed(this, QAccessible::NameChanged);
    changed.setChild(row * columns_ + column);
    QAccessible::updateAccessibility(&changed);
}

void StringGrid::announceCurrentLater() {
    // One queued report is enough, as announceCurrent reads current_ only when it runs: three
    // moves in one event tell the last cell.
    if (announcing_ || !QAccessible::isActive())
        return;
    announcing_ = true;
    QMetaObject::invokeMethod(this, &StringGrid::announceCurrent, Qt::QueuedConnection);
}

void StringGrid::announceCurrent() {
    // Cleared before the early return; left set, it would block every later report.
    announcing_ = false;
    if (!QAccessible::isActive() || !hasFocusWithin())
        return;
    // The cell, not the grid or its editor, is what has the focus for assistive technology
    // (StringGridAccessible holds back Qt's own focus reports for those two).
    const int child = current_.y() * columns_ + current_.x();
    QAccessibleEvent selected(this, QAccessible::Selection);
    selected.setChild(child);
    QAccessible::updateAccessibility(&selected);
    if (!news_.isEmpty())
        reportDescription(current_); // before the focus, which is told with the news
    QAccessibleEvent focused(this, QAccessible::Focus);
    focused.setChild(child);
    QAccessible::updateAccessibility(&focused);
    if (newsDropped_)
        reportDescription(*std::exchange(newsDropped_, std::nullopt));
}

void StringGrid::reportDescription(QPoint cell) {
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent changed(this, QAccessible::DescriptionChanged);
    changed.setChild(cell.y() * columns_ + cell.x());
    QAccessible::updateAccessibility(&changed);
}

void StringGrid::dropNews() {
    if (news_.isEmpty())
        return;
    // Cleared before anything is reported, because the cell's description is read back from news_.
    news_.clear();
    newsDropped_ = current_;
    // After the focus report of the move or of the control the focus goes to: told
    // earlier, the change would be spoken as news of the cell still focused.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // With a focus report queued, announceCurrent sends this one after the focus. The
            // exchange empties newsDropped_, so it is sent once.
            if (newsDropped_ && !announcing_)
                reportDescription(*std::exchange(newsDropped_, std::nullopt));
        },
        Qt::QueuedConnection);
}

StringGrid* StringGrid::of(QWidget* widget) {
    if (auto* grid = qobject_cast<StringGrid*>(widget))
        return grid;
    auto* grid = widget ? qobject_cast<StringGrid*>(widget->parentWidget()) : nullptr;
    // Other children, such as the scroll bar, do not count as the grid.
    return grid && grid->editor_ == widget ? grid : nullptr;
}

void StringGrid::tell(const QString& news) {
    if (!hasFocusWithin())
        return;
    news_ = news;
    newsArriving_ = true;
    const QPoint at = current_;
    QMetaObject::invokeMethod(
        this,
        [this, at] {
            // From here on the news belongs to the cell, and the next move drops it instead of
            // taking it along.
            newsArriving_ = false;
            // A move made meanwhile tells the news with the new cell's focus.
            if (announcing_ || current_ != at || !hasFocusWithin())
                return;
            reportDescription(current_);
        },
        Qt::QueuedConnection);
}

void StringGrid::nameEditor() {
    // The open editor says which cell it edits.
    editor_->setAccessibleName(cellPlace(current_.x(), current_.y()));
}
