// Patch view and navigation: which patch is shown, moving between the 50 patches, and
// when the name box and the patch-chain grids enter the patch.

#include "app/ClientArea.h"
#include "app/MainForm.h"
#include "model/IntText.h"
#include "toolkit/HandlerGuard.h"
#include "toolkit/StringGrid.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QWindow>

void TForm1::ScrollBar1Change() {
    StorePatchName();
    currentPatch = kPatchCount - ScrollBar1->value();
    RefreshView();
}

void TForm1::GoToPatch(int index) {
    const int position = kPatchCount - std::clamp(index, 0, kPatchCount - 1);
    if (position == ScrollBar1->value())
        return;
    StoreTypedEdits();
    ScrollBar1->setValue(position); // runs ScrollBar1Change
}

void TForm1::FormKeyDown(int key) {
    int step;
    switch (key) {
    case Qt::Key_PageUp:
        step = -10;
        break;
    case Qt::Key_PageDown:
        step = 10;
        break;
    case Qt::Key_Up:
        step = -1;
        break;
    case Qt::Key_Down:
        step = 1;
        break;
    default:
        return;
    }
    const int position =
        std::clamp(ScrollBar1->value() + step, ScrollBar1->minimum(), ScrollBar1->maximum());
    if (position == ScrollBar1->value())
        return;
    // Entries typed into a focused grid belong to the patch being left.
    for (StringGrid* grid : patchChainGrids) {
        if (grid->hasFocusWithin()) {
            grid->commitPendingEdit();
            StoreChainGrids();
        }
    }
    ScrollBar1->setValue(position); // runs ScrollBar1Change
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    // Key presses reach the window once, before it hands them to the focused control.
    if (event->type() == QEvent::KeyPress && watched == windowHandle()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        Guarded([&] { FormKeyDown(key); });
    }
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::StorePatchName() {
    CurrentPatch().patchName = SongName->text().toStdString();
    SongName->setModified(false);
    emit patchSetChanged();
}

void TForm1::StoreTypedEdits() {
    if (SongName->isModified()) // typed by the user since the patch was shown
        StorePatchName();
    for (StringGrid* grid : patchChainGrids) {
        if (grid->hasFocusWithin()) {
            grid->commitPendingEdit();
            StoreChainGrids();
        }
    }
}

void TForm1::ShowCurrentPatch() {
    const Patch& patch = CurrentPatch();
    SongName->setText(QString::fromStdString(patch.patchName));
    clientArea_->update(); // the repaint that follows draws the patch's lines

    for (StringGrid* grid : patchChainGrids) {
        grid->clearCells();
        grid->showFromTop(); // a grid scrolled on another patch would hide the first entries
    }
    std::array<int, kChainEntryCount> nextRow{};
    for (size_t i = 0; i < kChainEntryCount; ++i) {
        const int32_t g = patch.chainOutput[i];
        if (g < 0 || g >= static_cast<int32_t>(patchChainGrids.size()))
            continue; // not in use
        StringGrid* grid = patchChainGrids[static_cast<size_t>(g)];
        int& row = nextRow[static_cast<size_t>(g)];
        grid->setCell(0, row, QString::fromStdString(patch.chainPatch[i]));
        grid->setCell(1, row, QString::fromStdString(patch.chainChan[i]));
        ++row;
    }
}

void TForm1::StoreChainGrids() {
    struct Entry {
        std::string patchText;
        std::string channelText;
        int32_t output;
    };
    // Convert every row first, so a bad cell leaves the patch as it was.
    std::vector<Entry> entries;
    for (size_t g = 0; g < patchChainGrids.size() && entries.size() < kChainEntryCount; ++g) {
        const StringGrid* grid = patchChainGrids[g];
        for (int row = 0; row < grid->rowCount() && entries.size() < kChainEntryCount; ++row) {
            const std::string patchText = grid->cell(0, row).toStdString();
            if (patchText.empty())
                continue;
            const int32_t number = StrToInt(patchText);
            const int32_t channel = StrToInt(grid->cell(1, row).toStdString());
            entries.push_back({IntToStr(number), IntToStr(channel), static_cast<int32_t>(g)});
        }
    }
    Patch& patch = CurrentPatch();
    for (size_t n = 0; n < kChainEntryCount; ++n) {
        const bool used = n < entries.size();
        patch.chainPatch[n] = used ? entries[n].patchText : "0";
        patch.chainChan[n] = used ? entries[n].channelText : "0";
        patch.chainOutput[n] = used ? entries[n].output : kChainEntryUnused;
    }
    emit patchSetChanged();
}
