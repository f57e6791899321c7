#pragma once
// The "Patch List" window: every patch of the set as a row of a sortable table. It follows
// every change of the set, and Enter or a double click on a row goes to that patch in the
// main window.

#include <QDialog>

class PatchListModel;
class QSortFilterProxyModel;
class QTableView;
class TForm1;

class PatchListWindow : public QDialog {
    Q_OBJECT
  public:
    explicit PatchListWindow(TForm1* mainWindow);

  private:
    PatchListModel* model_;
    QSortFilterProxyModel* sorted_;
    QTableView* table_;
};
