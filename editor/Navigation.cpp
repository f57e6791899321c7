// Patch view and navigation: which patch is shown, moving between the 50 patches, and
// when the name box and the patch-chain grids enter the patch.

#include "app/ClientArea.h"
#include "app/MainForm.h"
#include "editor/ChainEntryRefused.h"
#include "editor/PatchSetEdit.h"
#include "model/IntText.h"
#include "toolkit/HandlerGuard.h"
#include "toolkit/StringGrid.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QUndoStack>
#include <QWindow>

#include <algorithm>
#include <array>

namespace {

// What the eight grids show of a patch: grid, row, column.
using ChainGridTexts = std::array<std::array<std::array<QString, 2>, 8>, 8>;

ChainGridTexts GridTextsOf(const Patch& patch) {
    ChainGridTexts texts{};
    std::array<size_t, 8> nextRow{};
    for (size_t i = 0; i < kChainEntryCount; ++i) {
        const int32_t g = patch.chainOutput[i];
        if (g < 0 || g >= 8)
            continue; // not in use, or an output without a grid
        const auto grid = static_cast<size_t>(g);
        size_t& row = nextRow[grid];
        if (row >= 8)
            continue;
        texts[grid][row] = {QString::fromStdString(patch.chainPatch[i]),
                            QString::fromStdString(patch.chainChan[i])};
        ++row;
    }
    return texts;
}

} // namespace

void TForm1::GoToPatch(int index) {
    const int position = kPatchCount - std::clamp(index, 0, kPatchCount - 1);
    ScrollBar1->setValue(position); // runs ScrollBar1Change, which stores typed edits
}

void TForm1::ScrollBar1Change() {
    const int index = kPatchCount - ScrollBar1->value();
    if (index == currentPatch_)
        return;
    try {
        // Entries typed into a grid belong to the patch being left, however the user leaves
        // it: keys, or the scroll bar by pointer or wheel, which takes no focus.
        StoreEditedChainGrids();
    } catch (...) {
        // The patch does not change; the scroll bar goes back to it.
        const QSignalBlocker blocker(ScrollBar1);
        ScrollBar1->setSliderDown(false);
        ScrollBar1->setValue(kPatchCount - currentPatch_);
        throw;
    }
    StorePatchName();
    currentPatch_ = index;
    emit shownPatchChanged(index);
    RefreshView();
    // Told where the focus is, so that a user who hears rather than sees knows each step.
    const QString name = QString::fromStdString(CurrentPatch().patchName).trimmed();
    const QString patch = QStringLiteral("Patch %1").arg(index + 1);
    TellAtFocus(name.isEmpty() ? patch : patch + QStringLiteral(", ") + name);
}

void TForm1::FormKeyDown(int key, Qt::KeyboardModifiers modifiers) {
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return;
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
    // Stored here too, so a refusal ends the key's handling (see the key filter).
    StoreEditedChainGrids();
    ScrollBar1->setValue(position); // runs ScrollBar1Change
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    // Key presses reach the window once, before it hands them to the focused control.
    if (event->type() == QEvent::KeyPress && watched == windowHandle()) {
        const auto* press = static_cast<QKeyEvent*>(event);
        bool refused = false;
        Guarded([&] {
            try {
                FormKeyDown(press->key(), press->modifiers());
            } catch (...) {
                refused = true;
                throw;
            }
        });
        // A patch change refused for a bad grid entry keeps the key from the control too,
        // so the focus stays on the cell that needs correcting.
        if (refused)
            return true;
        // A push button would also move the focus on an arrow key: the patch key is the
        // window's alone there, so the step is told at the button the user is on.
        const bool patchKey =
            !(press->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) &&
            (press->key() == Qt::Key_Up || press->key() == Qt::Key_Down ||
             press->key() == Qt::Key_PageUp || press->key() == Qt::Key_PageDown);
        if (patchKey && qobject_cast<QPushButton*>(QApplication::focusWidget()))
            return true;
    }
    // Undo and Redo in the name box are the window's: what was typed becomes a step of its
    // own and is undone like any other change (the box's own history is lost to its
    // upper-casing anyway).
    if (event->type() == QEvent::ShortcutOverride && watched == SongName) {
        const auto* press = static_cast<QKeyEvent*>(event);
        if (press->matches(QKeySequence::Undo) || press->matches(QKeySequence::Redo)) {
            event->ignore();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::StorePatchName() {
    const std::string name = SongName->text().toStdString();
    SongName->setModified(false);
    ChangePatchSet(QStringLiteral("Patch Name"), [&] { CurrentPatch().patchName = name; });
}

void TForm1::StoreTypedEdits() {
    // The name first: it is always kept, also when a grid entry is refused.
    if (SongName->isModified()) // typed by the user since the patch was shown
        StorePatchName();
    StoreEditedChainGrids();
}

bool TForm1::StoreTypedEditsOrHold(bool undo) {
    if (SongName->isModified())
        StorePatchName();
    try {
        StoreEditedChainGrids();
        return false;
    } catch (const ChainEntryRefused&) {
        const int index = undo ? undoStack_->index() - 1 : undoStack_->index();
        const auto* step = index >= 0 && index < undoStack_->count()
                               ? dynamic_cast<const PatchSetEdit*>(undoStack_->command(index))
                               : nullptr;
        if (step && step->changesChainOf(currentPatch_))
            throw;
        return true;
    }
}

bool TForm1::TypedTextPending() const {
    return SongName->isModified() ||
           std::any_of(patchChainGrids.begin(), patchChainGrids.end(),
                       [](const StringGrid* grid) { return grid->isEdited(); });
}

void TForm1::ShowCurrentPatch() {
    const Patch& patch = CurrentPatch();
    SongName->setText(QString::fromStdString(patch.patchName));
    clientArea_->update(); // the repaint that follows draws the patch's lines
    UpdateOutputTooltips();

    // Grid text held over an Undo stays as typed: the step left these entries alone.
    const ChainGridTexts texts = GridTextsOf(patch);
    for (size_t g = 0; g < patchChainGrids.size() && !holdingTypedGrids_; ++g) {
        StringGrid* grid = patchChainGrids[g];
        for (int row = 0; row < 8; ++row)
            for (int column = 0; column < 2; ++column)
                grid->setCell(column, row,
                              texts[g][static_cast<size_t>(row)][static_cast<size_t>(column)]);
        grid->setModified(false);
        grid->showFromTop(); // a grid scrolled on another patch would hide the first entries
    }
    UpdateTitle();
}

bool TForm1::ChainGridsEdited() {
    bool edited = false;
    for (StringGrid* grid : patchChainGrids) {
        grid->commitPendingEdit();
        edited = edited || grid->isModified();
    }
    return edited;
}

void TForm1::StoreEditedChainGrids() {
    if (ChainGridsEdited())
        StoreChainGrids();
}

void TForm1::StoreChainGrids() {
    struct Entry {
        std::string patchText;
        std::string channelText;
        int32_t output;
    };
    // Check every grid first, so a refused entry leaves the patch as it was. The device
    // keeps one entry per output: a patch number in one byte and a channel 1..16.
    std::vector<Entry> entries;
    // A refused cell takes the focus, so the user can correct it at once.
    auto focusCell = [this](size_t g, int column, int row) {
        patchChainGrids[g]->editCell(column, row);
    };
    for (size_t g = 0; g < patchChainGrids.size(); ++g) {
        StringGrid* grid = patchChainGrids[g];
        grid->commitPendingEdit();
        const std::string output = IntToStr(static_cast<int64_t>(g) + 1);
        int filledRow = -1;
        for (int row = 0; row < grid->rowCount(); ++row) {
            const std::string patchText = grid->cell(0, row).toStdString();
            if (patchText.empty())
                continue;
            const std::string rowText = IntToStr(row + 1);
            if (filledRow >= 0) {
                focusCell(g, 0, row);
                throw ChainEntryRefused("Output " + output +
                                        " keeps one patch-chain entry; clear row " + rowText + ".");
            }
            filledRow = row;
            // A cell's whole number within lo..hi; otherwise the cell takes the focus and
            // the refusal, which names the output and the row, is raised.
            const auto cellValue = [&](int column, const char* what, int32_t lo, int32_t hi) {
                const std::string place = "Output " + output + ", row " + rowText + ": ";
                const std::string text = grid->cell(column, row).toStdString();
                int32_t value = 0;
                try {
                    value = StrToInt(text);
                } catch (const ConversionError&) {
                    focusCell(g, column, row);
                    throw ChainEntryRefused(
                        place + (text.empty() ? std::string("the ") + what + " is missing."
                                              : std::string("the ") + what + " '" + text +
                                                    "' is not a whole number."));
                }
                if (value < lo || value > hi) {
                    focusCell(g, column, row);
                    throw ChainEntryRefused(place + what + " " + IntToStr(value) + " is outside " +
                                            IntToStr(lo) + " to " + IntToStr(hi) + ".");
                }
                return value;
            };
            const int32_t number = cellValue(0, "patch number", 0, 255);
            const int32_t channel = cellValue(1, "channel", 1, 16);
            entries.push_back({IntToStr(number), IntToStr(channel), static_cast<int32_t>(g)});
        }
    }
    for (StringGrid* grid : patchChainGrids)
        grid->setModified(false);
    ChangePatchSet(QStringLiteral("Patch Chain"), [&] {
        Patch& patch = CurrentPatch();
        for (size_t n = 0; n < kChainEntryCount; ++n) {
            const bool used = n < entries.size();
            patch.chainPatch[n] = used ? entries[n].patchText : "0";
            patch.chainChan[n] = used ? entries[n].channelText : "0";
            patch.chainOutput[n] = used ? entries[n].output : kChainEntryUnused;
        }
    });
}

void TForm1::UpdateOutputTooltips() {
    const Patch& patch = CurrentPatch();
    for (size_t o = 0; o < outputButtons_.size(); ++o) {
        QPushButton* button = outputButtons_[o];
        const bool fed =
            std::any_of(patch.connections.begin(), patch.connections.end(),
                        [button](const RoutingConnection& c) { return c.outputButton == button; });
        const QString port = button->property("portName").toString();
        button->setToolTip(fed ? port
                               : port + QStringLiteral(": not connected (the patch bay "
                                                       "feeds it from input 1)"));
    }
    UpdatePortDescriptions();
}
