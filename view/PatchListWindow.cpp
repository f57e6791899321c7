/*
 * Builds the sortable patch table and places the main window's two side windows, the patch list
 * and the history. The table never touches the model directly: a sorting proxy sits between them,
 * so a row of the view has to be mapped back before it can name a patch. Both menu handlers create
 * their window on first use, keep it for later clicks, and position it only while it is hidden.
 */
#include "view/PatchListWindow.h"

#include "app/MainForm.h"
#include "history/HistoryWindow.h"
#include "toolkit/DialogWindow.h"
#include "toolkit/HandlerGuard.h"
#include "view/PatchListModel.h"

#include <QHeaderView>
#include <QScreen>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

// The model, the proxy and the table are children of the dialog, which deletes them. The model
// keeps a reference to Patches, so the set has to outlive this window.
PatchListWindow::PatchListWindow(TForm1* mainWindow)
    : QDialog(mainWindow), model_(new PatchListModel(Patches, this)),
      sorted_(new QSortFilterProxyModel(this)), table_(new QTableView(this)) {
    setObjectName(QStringLiteral("PatchList"));
    setWindowTitle(QStringLiteral("Patch List"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // An open list does not keep the application running once its other windows are closed.
    setAttribute(Qt::WA_QuitOnClose, false);

    sorted_->setSourceModel(model_);
    sorted_->setSortRole(PatchListModel::SortRole);
    sorted_->setSortCaseSensitivity(Qt::CaseInsensitive);

    table_->setObjectName(QStringLiteral("PatchTable"));
    table_->setAccessibleName(QStringLiteral("Patches"));
    table_->setModel(sorted_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setAlternatingRowColors(true);
    table_->setWordWrap(false);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->setSortingEnabled(true);
    // Enabling sorting sorts at once by whatever the header indicates; this call settles the
    // starting order.
    table_->sortByColumn(PatchListModel::Number, Qt::AscendingOrder);
    table_->resizeColumnsToContents();
    // Has to follow the resizing to contents, which would overwrite it. The width no longer
    // depends on the names present at opening.
    table_->setColumnWidth(PatchListModel::Name,
                           table_->fontMetrics().horizontalAdvance(QStringLiteral("WWWWWWWWWWW")));
    table_->selectRow(0);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(table_);
    resize(900, 560);

    connect(mainWindow, &TForm1::patchSetChanged, model_, &PatchListModel::Refresh);
    // Enter, or a double click, on a row.
    connect(table_, &QTableView::activated, this,
            Guard([this, mainWindow](const QModelIndex& index) {
                // The index counts rows in the sorted order. Sorted by name, the top row may be
                // source row 16, and that is the number passed on.
                mainWindow->GoToPatch(sorted_->mapToSource(index).row());
            }));
}

namespace {

// Right of the main window when the screen has room there, else over its right part.
void PlaceBeside(QWidget* window, const QWidget* mainWindow) {
    const QRect main = mainWindow->frameGeometry();
    QPoint at(main.right() + 8, main.top());
    if (const QScreen* screen = mainWindow->screen()) {
        const QRect room = screen->availableGeometry();
        // With a room of 0 to 1919 and a window 900 wide, the limit is 1019, so a wanted 1208
        // becomes 1019. The inner max keeps the limits in order for a window wider than the
        // screen, as std::clamp requires.
        at.setX(
            std::clamp(at.x(), room.left(), std::max(room.left(), room.right() - window->width())));
        at.setY(
            std::clamp(at.y(), room.top(), std::max(room.top(), room.bottom() - window->height())));
    }
    window->move(at);
}

} // namespace

void TForm1::History1Click() {
    if (!history_)
        history_ = new HistoryWindow(this, PatchHistory::Instance());
    if (!history_->isVisible()) {
        // Beside the main window, moved the least needed to lie on the screen with its frame.
        // A window's frame is known only once the window manager has framed it, so the main
        // window's frame stands for the one the History window will get.
        const QRect main = frameGeometry();
        const QMargins frame(geometry().left() - main.left(), geometry().top() - main.top(),
                             main.right() - geometry().right(),
                             main.bottom() - geometry().bottom());
        // The outer rectangle, frame included, because move() places the frame's corner and not
        // the content's.
        const QRect wanted(main.topRight() + QPoint(8, 0), history_->size().grownBy(frame));
        const QScreen* here = screen();
        history_->move(here ? PlaceInside(wanted, here->availableGeometry()) : wanted.topLeft());
    }
    ShowInFront(history_);
}

// A visible list stays where the user put it; a hidden one is placed afresh.
void TForm1::PatchList1Click() {
    if (!patchList_)
        patchList_ = new PatchListWindow(this);
    if (!patchList_->isVisible())
        PlaceBeside(patchList_, this);
    ShowInFront(patchList_);
}
