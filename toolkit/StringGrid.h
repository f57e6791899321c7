#pragma once
// A small grid of editable text cells, without headers, that reports when the focus leaves
// it (the grid and its in-place editor count as one).

#include <QTableWidget>

class StringGrid : public QTableWidget {
    Q_OBJECT
  public:
    StringGrid(int columns, int rows, QWidget* parent);

    QString cell(int column, int row) const;
    // Runs no handler; an open in-place editor is closed first so it cannot write back.
    void setCell(int column, int row, const QString& text);
    void clearCells();
    // Puts the text of an open in-place editor into its cell and closes the editor.
    void commitPendingEdit();
    bool hasFocusWithin() const;

  signals:
    // The focus moved from the grid or its editor to a control outside the grid.
    void exited();

  private:
    void closeOpenEditor(bool commit);
    bool contains(const QWidget* widget) const;
};
