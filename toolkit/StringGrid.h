#pragma once
// A small grid of editable text cells, without headers, that reports when the focus leaves
// it (the grid and its in-place editor count as one).
//
// The cells are painted by the grid itself; one line edit, made at the first edit, is laid
// over the current cell while the user types. While the grid has the focus its current
// cell is open in that editor, except after Escape or Enter (F2, Enter or a typed character
// opens it again). Tab and Shift+Tab move from cell to cell and, past the last or first
// cell, on to the neighbouring control; Ctrl+Tab and Ctrl+Shift+Tab leave the grid at
// once; the arrow keys move the current cell. Entered from another control by the
// keyboard, the grid starts at its first row that holds text, or at the first row.
// Assistive technology sees a table whose cells are named by their text and described by
// their place (toolkit/StringGridAccessible); the current cell is what it is told has the
// focus, once as the focus enters the grid and once on every move.

#include <QFrame>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class QLineEdit;
class QScrollBar;

class StringGrid : public QFrame {
    Q_OBJECT
  public:
    StringGrid(int columns, int rows, QWidget* parent);

    int columnCount() const { return columns_; }
    int rowCount() const { return rows_; }
    void setColumnWidth(int column, int width);
    void setRowHeight(int height);
    // What each column holds, for assistive technology ("Patch", "Channel").
    void setColumnNames(const QStringList& names);
    QString columnName(int column) const;
    // Where a cell is, as assistive technology is told: "Patch chain, output 2, Patch, row 3"
    // (without the grid's accessible name when it has none).
    QString cellPlace(int column, int row) const;
    // Where a cell is drawn, in the grid's coordinates (rows scrolled away lie outside).
    QRect cellGeometry(int column, int row) const { return cellRect(column, row); }

    QString cell(int column, int row) const;
    // Runs no handler. An editor open on that cell shows the new text, and what was typed
    // there is dropped.
    void setCell(int column, int row, const QString& text);
    void clearCells();
    // Scrolls back to the top row. Without the focus the first cell becomes current again,
    // so the next edit starts there; with it, the cell being worked on stays current.
    void showFromTop();
    // Puts the text of an open in-place editor into its cell; the editor stays open.
    void commitPendingEdit();
    bool hasFocusWithin() const;
    // Whether the user changed a cell's text since setModified(false), like a line edit's
    // flag. Text typed into an open editor counts once commitPendingEdit has taken it.
    bool isModified() const { return modified_; }
    void setModified(bool modified) { modified_ = modified; }
    // Modified, or an open editor holds other text than its cell: the user typed something
    // that is not stored yet. Changes nothing.
    bool isEdited() const;

    // Makes the cell current and opens it in the editor, which takes the focus.
    void editCell(int column, int row);
    QPoint currentCell() const { return current_; } // x: column, y: row
    // The open in-place editor, or null.
    QLineEdit* openEditor() const;
    QScrollBar* scrollBar() const { return scrollBar_; }
    // The grid that holds this widget, itself or its in-place editor; null for others.
    static StringGrid* of(QWidget* widget);

    // Tells assistive technology news at the current cell, before its place ("Patch 2.
    // Patch chain, output 2, Patch, row 3"), while the grid has the focus: at once, or
    // with the cell's focus if the event being handled moves the current cell. The news
    // is dropped at a later move or as the focus leaves.
    void tell(const QString& news);
    // What the current cell is told with, or nothing.
    QString news() const { return news_; }

  signals:
    // The focus moved from the grid or its editor to another control of the same window.
    // An open editor's text is already in its cell.
    void exited();
    // The user changed the text of the open editor.
    void edited();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void layOut();          // places the scroll bar and sets its range
    QRect cellArea() const; // inside the frame, left of the scroll bar
    QRect cellRect(int column, int row) const;
    int visibleRows() const;
    // Where a cell's text is kept in cells_; none outside the grid.
    std::optional<size_t> indexOf(int column, int row) const;
    bool isEditing() const;
    // Takes an open editor's text into its cell, then makes the cell current and visible.
    void makeCurrent(int column, int row);
    // makeCurrent, then opens the cell if the grid has the focus.
    void moveTo(int column, int row);
    void scrollToRow(int row);
    void showEditor();
    // Takes the editor's text into its cell (or drops it) and hides the editor; the grid
    // keeps the focus if the editor had it.
    void closeEditor(bool commit);
    void placeEditor();
    bool handleMoveKey(int key);
    bool handleLeaveKey(const QKeyEvent* event);
    void focusChanged(QWidget* old, QWidget* now);
    bool contains(const QWidget* widget) const;
    // The first row holding text in any column, or the first row.
    int entryRow() const;
    // Tells assistive technology about a cell: its text changed, or it became current.
    void announceText(int column, int row);
    // The current cell is told once the event that moved it is handled, so the focus that
    // enters the grid and the cell moves it makes on its way are told as one.
    void announceCurrentLater();
    void announceCurrent();
    void reportDescription(QPoint cell);
    // Drops the news; the cell that said it reports so once the focus has gone on.
    void dropNews();
    void nameEditor();

    const int columns_;
    const int rows_;
    std::vector<int> columnWidths_;
    int rowHeight_ = 24;
    std::vector<QString> cells_; // row by row
    QStringList columnNames_;
    QPoint current_{0, 0};
    int topRow_ = 0;
    QScrollBar* scrollBar_;
    QLineEdit* editor_ = nullptr;
    bool handingFocusBack_ = false; // the editor gives the focus to the grid
    bool modified_ = false;
    bool announcing_ = false; // announceCurrent is queued
    QString news_;
    bool newsArriving_ = false;         // told in the event being handled
    std::optional<QPoint> newsDropped_; // a cell that no longer says the news, not yet reported
};
