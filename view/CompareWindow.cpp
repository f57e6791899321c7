/*
 * Compares two patch sets held in memory and lists, patch by patch, where they differ. A source (a
 * file, an image passed in, or a dump from the MIDI session) is decoded into a PatchSet,
 * CompareWith or CompareFixed stores it with its names and note, and Refresh computes differences_
 * and fills the list from it. Row, patch index and position in differences_ are the same number
 * throughout, which the details table, the buttons and the take commands rely on. Taking patches
 * goes back through TForm1, which alone writes the global Patches here. The TForm1 handlers at the
 * end create the window on first use.
 */
#include "view/CompareWindow.h"

#include "app/MainForm.h"
#include "files/FileAccess.h"
#include "files/SysExImage.h"
#include "midi/MidiSession.h"
#include "toolkit/DialogWindow.h"
#include "toolkit/FileDialog.h"
#include "toolkit/HandlerGuard.h"
#include "toolkit/MessageBox.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// fromStdString reads the bytes as UTF-8.
QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

// The values are the column positions in the list. Result has to stay last: the loops in Refresh
// run up to it, with it for the fonts and without it for the widths.
enum Column { Number, OurName, TheirName, Result };

// The kinds of difference of one patch, each named once, in the order found: "Name, Routing".
QString Kinds(const std::vector<PatchDifference>& differences) {
    QStringList kinds;
    // Differences whose text in what is Name, Routing, Routing give "Name, Routing": the second
    // Routing is already in the list and is passed over.
    for (const PatchDifference& d : differences)
        if (!kinds.contains(Text(d.what)))
            kinds << Text(d.what);
    return kinds.join(QStringLiteral(", "));
}

// Only 1 takes the singular: 1 gives "1 patch", 3 gives "3 patches". The summary and the undo
// step's text both use it.
QString PatchesText(int count) {
    return count == 1 ? QStringLiteral("1 patch") : QStringLiteral("%1 patches").arg(count);
}

} // namespace

// The child widgets are made in the initializer list because Refresh, ShowDetails and
// UpdateButtons use them without checking, and the constructor itself ends with a Refresh.
CompareWindow::CompareWindow(TForm1* mainWindow)
    : QDialog(mainWindow), main_(mainWindow), summary_(new QLabel(this)),
      noteLabel_(new QLabel(this)), list_(new QTreeWidget(this)), detailsLabel_(new QLabel(this)),
      details_(new QTableWidget(this)),
      takeSelected_(new QPushButton(QStringLiteral("&Take Selected"), this)),
      takeAll_(new QPushButton(QStringLiteral("Take &All Differing"), this)) {
    setObjectName(QStringLiteral("CompareWindow"));
    setWindowTitle(QStringLiteral("Compare"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Left open, this window does not keep the application running once the main window has
    // closed.
    setAttribute(Qt::WA_QuitOnClose, false);

    auto* fileButton = new QPushButton(QStringLiteral("With a &File..."), this);
    fileButton->setObjectName(QStringLiteral("CompareFileButton"));
    auto* historyButton = new QPushButton(QStringLiteral("With a &History Entry..."), this);
    historyButton->setObjectName(QStringLiteral("CompareHistoryButton"));
    historyButton->setToolTip(QStringLiteral("Opens the History window: choose an entry there "
                                             "and press Compare"));
    auto* bayButton = new QPushButton(QStringLiteral("With the Patch &Bay..."), this);
    bayButton->setObjectName(QStringLiteral("ComparePatchBayButton"));
    bayButton->setToolTip(QStringLiteral("Waits for a dump of all patches from the patch bay "
                                         "and compares it; the set stays as it is"));
    auto* choices = new QHBoxLayout;
    choices->addWidget(fileButton);
    choices->addWidget(historyButton);
    choices->addWidget(bayButton);
    choices->addStretch();

    summary_->setObjectName(QStringLiteral("CompareSummary"));
    summary_->setWordWrap(true);
    summary_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    noteLabel_->setObjectName(QStringLiteral("CompareNote"));
    noteLabel_->setWordWrap(true);
    noteLabel_->hide();

    auto* listLabel = new QLabel(QStringLiteral("&Patches:"), this);
    list_->setObjectName(QStringLiteral("CompareList"));
    list_->setAccessibleName(QStringLiteral("Patches, same or different"));
    list_->setRootIsDecorated(false);
    // Each row holds a single line of text, so the view can measure one row and use that height
    // for the others.
    list_->setUniformRowHeights(true);
    list_->setAlternatingRowColors(true);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setHeaderLabels({QStringLiteral("No."), QStringLiteral("This set"),
                            QStringLiteral("Other"), QStringLiteral("Result")});
    list_->header()->setStretchLastSection(true);
    // The buddy makes the label's mnemonic, Alt+P, put the focus in the list.
    listLabel->setBuddy(list_);

    detailsLabel_->setObjectName(QStringLiteral("DetailsLabel"));
    detailsLabel_->setWordWrap(true);
    details_->setObjectName(QStringLiteral("CompareDetails"));
    details_->setColumnCount(3);
    details_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the table, as it leaves the list: the arrows walk its cells.
    details_->setTabKeyNavigation(false);
    details_->setSelectionBehavior(QAbstractItemView::SelectRows);
    details_->setWordWrap(true);
    details_->verticalHeader()->hide();
    // The call without a section number sets the mode of all the columns, so it has to come before
    // the next one, which makes an exception of column 0. In the other order the exception would
    // be lost.
    details_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    details_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    detailsLabel_->setBuddy(details_);

    auto* listPane = new QWidget(this);
    auto* listLayout = new QVBoxLayout(listPane);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->addWidget(listLabel);
    listLayout->addWidget(list_);
    auto* detailsPane = new QWidget(this);
    auto* detailsLayout = new QVBoxLayout(detailsPane);
    detailsLayout->setContentsMargins(0, 0, 0, 0);
    detailsLayout->addWidget(detailsLabel_);
    detailsLayout->addWidget(details_);
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(listPane);
    splitter->addWidget(detailsPane);
    // Neither pane can be dragged down to nothing, so the list and its details both stay in view.
    splitter->setChildrenCollapsible(false);
    splitter->setSizes({380, 520});

    takeSelected_->setObjectName(QStringLiteral("TakeSelectedButton"));
    takeAll_->setObjectName(QStringLiteral("TakeAllButton"));
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("CompareClose"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(takeSelected_);
    buttons->addWidget(takeAll_);
    buttons->addStretch(1);
    buttons->addWidget(close);
    // Enter in the list is not a press of a button: no button is the default.
    for (QPushButton* button :
         {fileButton, historyButton, bayButton, takeSelected_, takeAll_, close})
        button->setAutoDefault(false);

    // Made in reading order, so Tab follows it: the choices, the list, its details, then what
    // acts on them.
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(choices);
    layout->addWidget(summary_);
    layout->addWidget(noteLabel_);
    layout->addWidget(splitter, 1);
    layout->addLayout(buttons);
    QWidget* const order[] = {fileButton, historyButton, bayButton, list_,
                              details_,   takeSelected_, takeAll_,  close};
    // Each pass links a widget to the one before it, so the eight widgets make seven links. A
    // control added to the window has to be put into order at its place as well, or Tab reaches it
    // out of turn.
    for (size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
    resize(940, 600);

    connect(close, &QPushButton::clicked, this, &QDialog::close);
    connect(fileButton, &QPushButton::clicked, this, Guard([this] { ChooseFile(); }));
    connect(historyButton, &QPushButton::clicked, this, Guard([this] { ChooseHistoryEntry(); }));
    connect(bayButton, &QPushButton::clicked, this, Guard([this] { ChoosePatchBay(); }));
    connect(takeSelected_, &QPushButton::clicked, this, Guard([this] { TakeSelected(); }));
    connect(takeAll_, &QPushButton::clicked, this, Guard([this] { TakeAllDiffering(); }));
    // Moving the current row and changing the selection are separate events with Ctrl or Shift
    // held. The details follow the current row, while Take Selected depends on the selected ones.
    connect(list_, &QTreeWidget::currentItemChanged, this, [this] { ShowDetails(); });
    connect(list_, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
    // Enter, or a double click, on a patch shows it in the main window.
    connect(list_, &QTreeWidget::itemActivated, this, Guard([this](QTreeWidgetItem* item, int) {
                // The row is the zero-based patch index, so activating the row shown as No. 7
                // passes 6.
                main_->GoToPatch(list_->indexOfTopLevelItem(item));
            }));
    // A comparison with the live set follows each change to it, keeping the user's place in the
    // list. A fixed left side does not depend on that set, so the signal is ignored then.
    connect(mainWindow, &TForm1::patchSetChanged, this, [this] {
        if (!fixedOurs_)
            Refresh();
    });
    // With no other set stored yet, this shows the prompt to choose one and disables both take
    // buttons.
    Refresh();
}

// Gives a reference, not a copy: to the stored set while one is fixed, otherwise to the main
// window's live set. Reading through it after an edit therefore gives the edited patches, and it
// must not be kept across a call that resets or replaces fixedOurs_.
const PatchSet& CompareWindow::Ours() const {
    return fixedOurs_ ? *fixedOurs_ : ::Patches;
}

void CompareWindow::CompareWith(const PatchSet& other, const QString& otherName,
                                const QString& note) {
    // Dropping the fixed set turns the left side back to the live one. Without this, a comparison
    // made after CompareFixed would go on using the old set under the name "This set".
    fixedOurs_.reset();
    ourName_ = QStringLiteral("This set");
    // The other set is copied into the window, so the caller's may be a local that ends with the
    // call, as it is in ChoosePatchBay and CompareWithImage.
    theirs_ = other;
    theirName_ = otherName;
    note_ = note;
    Refresh(ListPlace::FirstDifference);
}

void CompareWindow::CompareFixed(const PatchSet& ours, const QString& ourName,
                                 const PatchSet& other, const QString& otherName,
                                 const QString& note) {
    // Both sides are copies from here on, and a filled fixedOurs_ is what marks the comparison as
    // fixed. All five values are stored before Refresh, which reads each of them.
    fixedOurs_ = ours;
    ourName_ = ourName;
    theirs_ = other;
    theirName_ = otherName;
    note_ = note;
    Refresh(ListPlace::FirstDifference);
}

// Rebuilds everything on show from the stored sets, names and note. The default place keeps the
// user's row and selection, for a change in the live set; FirstDifference is for a new comparison.
void CompareWindow::Refresh(ListPlace place) {
    noteLabel_->setText(note_);
    noteLabel_->setVisible(!note_.isEmpty());
    if (!theirs_) {
        summary_->setText(
            QStringLiteral("Choose what to compare this set with: a file, a history entry, or "
                           "the patch bay."));
        list_->clear();
        // The old result is emptied together with the list, so differences() does not go on
        // reporting a comparison that is no longer there.
        differences_ = {};
        ShowDetails();
        UpdateButtons();
        return;
    }
    // Computed before the list is touched: moving the current row below fires ShowDetails, which
    // looks the row up in differences_ and would otherwise show the previous result.
    differences_ = CompareSets(Ours(), *theirs_);
    const int differing = DifferingPatchCount(differences_);
    // The names are filled in on their own and the counts in a separate string, so a file name
    // holding "%1" is not taken for a placeholder by the later arg calls. Three differing patches
    // out of 50 read "This set compared with studio.syx: 3 patches of the 50 differ."
    const QString pair = QStringLiteral("%1 compared with %2: ").arg(ourName_, theirName_);
    summary_->setText(pair + (differing == 0
                                  ? QStringLiteral("all %1 patches are the same.").arg(kPatchCount)
                                  : QStringLiteral("%1 of the %2 %3.")
                                        .arg(PatchesText(differing))
                                        .arg(kPatchCount)
                                        .arg(differing == 1 ? QStringLiteral("differs")
                                                            : QStringLiteral("differ"))));
    // A screen reader speaks the outcome with the list, where the focus goes.
    list_->setAccessibleDescription(note_.isEmpty() ? summary_->text()
                                                    : summary_->text() + QLatin1Char(' ') + note_);
    list_->headerItem()->setText(OurName, ourName_);
    list_->headerItem()->setText(TheirName, theirName_);

    // The current row and the selection are noted before any rows are made or moved. With no
    // current row, the first stands in for it.
    const int current = list_->currentItem() ? list_->indexOfTopLevelItem(list_->currentItem()) : 0;
    std::vector<bool> selected(kPatchCount, false);
    for (int index : SelectedPatches())
        selected[static_cast<size_t>(index)] = true;
    // The list holds either no rows or one for each patch. Rows are made only when it was empty
    // and are reused afterwards, so a refresh while the user edits changes texts and leaves the
    // items themselves in place.
    const bool fresh = list_->topLevelItemCount() != kPatchCount;
    if (fresh) {
        list_->clear();
        for (int p = 0; p < kPatchCount; ++p)
            list_->addTopLevelItem(new QTreeWidgetItem);
    }
    for (int p = 0; p < kPatchCount; ++p) {
        const auto i = static_cast<size_t>(p);
        QTreeWidgetItem* item = list_->topLevelItem(p);
        item->setText(Number, QString::number(p + 1));
        item->setTextAlignment(Number, Qt::AlignRight | Qt::AlignVCenter);
        item->setText(OurName, Text(ShownPatchName(Ours()[i])));
        item->setText(TheirName, Text(ShownPatchName((*theirs_)[i])));
        const std::vector<PatchDifference>& d = differences_[i];
        item->setText(Result,
                      d.empty() ? QStringLiteral("same") : QStringLiteral("differs: ") + Kinds(d));
        // Bold is set or cleared on each pass, since a reused row may have differed before and be
        // the same now.
        QFont font = item->font(Result);
        font.setBold(!d.empty());
        for (int c = Number; c <= Result; ++c)
            item->setFont(c, font);
    }
    // Result is left out because the header stretches the last section over the width that
    // remains.
    for (int c = Number; c < Result; ++c)
        list_->resizeColumnToContents(c);
    if (fresh || place == ListPlace::FirstDifference) {
        // A new comparison begins at its first difference, with the focus on it.
        const auto firstDifference =
            std::find_if(differences_.begin(), differences_.end(),
                         [](const std::vector<PatchDifference>& d) { return !d.empty(); });
        // With no difference at all the search ends at end(), and the first row is used instead of
        // an index past the list.
        const auto first = firstDifference == differences_.end()
                               ? 0
                               : static_cast<int>(firstDifference - differences_.begin());
        list_->setCurrentItem(list_->topLevelItem(first));
        list_->scrollToItem(list_->currentItem());
        list_->setFocus(Qt::OtherFocusReason);
    } else {
        // NoUpdate moves the current row without selecting it. A plain setCurrentItem would change
        // the selection too, and a user with three patches selected would be left with one. The
        // loop then puts back each row's own state.
        list_->setCurrentItem(list_->topLevelItem(current), 0, QItemSelectionModel::NoUpdate);
        for (int p = 0; p < kPatchCount; ++p)
            list_->topLevelItem(p)->setSelected(selected[static_cast<size_t>(p)]);
    }
    // Called directly as well as by signal: when the same row stays current, currentItemChanged
    // does not fire, though the differences of that patch may have changed.
    ShowDetails();
    UpdateButtons();
}

// Fills the right-hand table for the list's current row, one table row for each difference. It is
// reached from the list's signal as well as from Refresh, so it must cope with having no
// comparison or no current row.
void CompareWindow::ShowDetails() {
    // ourName_ is empty until a first comparison, and a default stands in so the column still has
    // a heading.
    details_->setHorizontalHeaderLabels({QStringLiteral("What"),
                                         ourName_.isEmpty() ? QStringLiteral("This set") : ourName_,
                                         theirs_ ? theirName_ : QStringLiteral("Other")});
    QTreeWidgetItem* item = list_->currentItem();
    if (!theirs_ || !item) {
        detailsLabel_->setText(QStringLiteral("&Differences:"));
        details_->setRowCount(0);
        details_->setAccessibleName(QStringLiteral("Differences"));
        return;
    }
    // Row and patch index agree only because the list is filled in patch order and is not sorted.
    // Sorting it would need the index stored in each item, here and in SelectedPatches.
    const int p = list_->indexOfTopLevelItem(item);
    const std::vector<PatchDifference>& d = differences_[static_cast<size_t>(p)];
    const QString heading =
        d.empty()       ? QStringLiteral("Patch %1 is the same on both sides.").arg(p + 1)
        : d.size() == 1 ? QStringLiteral("Patch %1 differs in one place:").arg(p + 1)
                        : QStringLiteral("Patch %1 differs in %2 places:").arg(p + 1).arg(d.size());
    detailsLabel_->setText(QStringLiteral("&Differences. ") + heading);
    details_->setAccessibleName(QStringLiteral("Differences in patch %1").arg(p + 1));
    // The rows have to exist before setItem can place cells in them. The table owns its cells and
    // deletes the one it replaces. A patch without differences gives no rows, and the heading
    // alone says so.
    details_->setRowCount(static_cast<int>(d.size()));
    for (int row = 0; row < static_cast<int>(d.size()); ++row) {
        const PatchDifference& difference = d[static_cast<size_t>(row)];
        const QString texts[3] = {Text(difference.what), Text(difference.ours),
                                  Text(difference.theirs)};
        for (int c = 0; c < 3; ++c) {
            auto* cell = new QTableWidgetItem(texts[c]);
            cell->setToolTip(texts[c]);
            details_->setItem(row, c, cell);
        }
    }
    // Comes after the cells are filled, because long texts wrap and the height of a row depends on
    // them.
    details_->resizeRowsToContents();
}

// The indexes come out in ascending order, whatever order the rows were clicked in, and an empty
// list gives none.
std::vector<int> CompareWindow::SelectedPatches() const {
    std::vector<int> indexes;
    for (int p = 0; p < list_->topLevelItemCount(); ++p)
        if (list_->topLevelItem(p)->isSelected())
            indexes.push_back(p);
    return indexes;
}

void CompareWindow::UpdateButtons() {
    // One differing patch in the selection is enough. Selecting patches 2, 3 and 7 where only 7
    // differs enables the button, and Take later drops the other two.
    bool selectedDiffers = false;
    if (theirs_)
        for (int p : SelectedPatches())
            selectedDiffers = selectedDiffers || !differences_[static_cast<size_t>(p)].empty();
    takeSelected_->setEnabled(selectedDiffers);
    takeAll_->setEnabled(theirs_ && DifferingPatchCount(differences_) > 0);
    const QString from = theirs_ ? theirName_ : QStringLiteral("the other side");
    takeSelected_->setToolTip(
        QStringLiteral("Puts the selected patches of %1 into this set, as one step to undo")
            .arg(from));
    takeAll_->setToolTip(
        QStringLiteral("Puts every patch of %1 that differs into this set, as one step to undo")
            .arg(from));
}

void CompareWindow::TakeSelected() {
    Take(SelectedPatches());
}

void CompareWindow::TakeAllDiffering() {
    std::vector<int> differing;
    for (int p = 0; p < kPatchCount; ++p)
        if (!differences_[static_cast<size_t>(p)].empty())
            differing.push_back(p);
    Take(differing);
}

// Both take commands end here. Patches that are already the same are dropped, and if none is left
// nothing is changed, so no undo step is made for it.
void CompareWindow::Take(const std::vector<int>& patchIndexes) {
    if (!theirs_)
        return;
    std::vector<int> taken;
    for (int p : patchIndexes)
        if (!differences_[static_cast<size_t>(p)].empty())
            taken.push_back(p);
    if (taken.empty())
        return;
    // The index is zero-based and the name is not: index 6 alone gives "Take Patch 7 from
    // studio.syx", while three patches give "Take 3 patches from studio.syx".
    const QString what = taken.size() == 1 ? QStringLiteral("Patch %1").arg(taken.front() + 1)
                                           : PatchesText(static_cast<int>(taken.size()));
    main_->TakePatches(*theirs_, taken, QStringLiteral("Take %1 from %2").arg(what, theirName_));
}

void CompareWindow::ChooseFile() {
    const QString path = FileDialog::GetOpenFileName(
        this, {QStringLiteral("Compare with a Sysex (Patch set) File"),
               QStringLiteral("Sysex Files (*.SYX)|*.SYX|All Files|*.*"), QStringLiteral("syx"),
               FileDialog::FolderOf(main_->setFile())});
    // An empty path means the dialog was cancelled, and the present comparison stays.
    if (path.isEmpty())
        return;
    const QString name = QFileInfo(path).fileName();
    const QByteArray bytes = ReadFileBytes(path, qint64(kAllPatchesImageSize) + 1024 * 1024);
    SysExImage image;
    // What the reader raises tells what is wrong but is given no file name, so it is raised again
    // as a FileError with the quoted path in front.
    try {
        image = ReadSysExImage(Bytes(bytes.begin(), bytes.end()));
    } catch (const SysExError& e) {
        throw FileError("\"" + path.toStdString() + "\": " + e.what());
    }
    CompareWithImage(image, name);
}

void CompareWindow::CompareWithImage(const SysExImage& image, const QString& name) {
    // Checked before anything is stored, so a refused image leaves the earlier comparison on show.
    if (image.singlePatch())
        throw FileError(QStringLiteral("%1 holds one patch. Compare reads sets of all %2 "
                                       "patches; open the patch in the main window to see it.")
                            .arg(name)
                            .arg(kPatchCount)
                            .toStdString());
    // The dump is decoded into a local set and not into Patches, so comparing does not alter the
    // set being edited.
    PatchSet other;
    ApplySysExImage(image, other, 0, main_->inputButtons(), main_->outputButtons());
    QString note;
    if (!image.checksumMatches())
        note = QStringLiteral("The checksum of %1 does not match its contents: it may be "
                              "damaged.")
                   .arg(name);
    // Both remarks can apply to one dump. The space goes in only when the checksum remark is
    // already there.
    if (image.trailingBytes > 0)
        note += (note.isEmpty() ? QString() : QStringLiteral(" ")) +
                QStringLiteral("%1 holds more after its dump of the %2 patches; only the dump "
                               "is compared.")
                    .arg(name)
                    .arg(kPatchCount);
    CompareWith(other, name, note);
}

void CompareWindow::ChooseHistoryEntry() {
    main_->History1Click();
}

void CompareWindow::ChoosePatchBay() {
    // The dump arrives later, and the window may have been destroyed by then. QPointer turns null
    // in that case and the callback returns without touching it, where a captured this would
    // dangle.
    QPointer<CompareWindow> self(this);
    MidiSession::Of(main_)->GetDumpInto(
        QStringLiteral("It will be compared with this set; nothing here changes."),
        [self](const SysExImage& image, const QString& source) {
            if (!self)
                return;
            PatchSet other;
            ApplySysExImage(image, other, 0, self->main_->inputButtons(),
                            self->main_->outputButtons());
            self->CompareWith(other, QStringLiteral("the patch bay"),
                              QStringLiteral("The patch bay's dump came from %1.").arg(source));
            // Brought to the front only after the comparison is in place, since the user may have
            // gone to another window while waiting.
            ShowInFront(self);
        });
}

void TForm1::TakePatches(const PatchSet& from, const std::vector<int>& patchIndexes,
                         const QString& stepText) {
    // Typed edits are stored before the patches are copied over, so they cannot land on top of the
    // ones just taken.
    StoreTypedEdits();
    // All the copies are made inside one ChangePatchSet call, which is what makes them a single
    // undo step. Whole patches are replaced, not just the parts that differ.
    ChangePatchSet(stepText, [&] {
        for (int p : patchIndexes)
            Patches[static_cast<size_t>(p)] = from[static_cast<size_t>(p)];
    });
    RefreshView();
}

void TForm1::Compare1Click() {
    // The window is kept in compare_ and used again, so opening it later shows the last
    // comparison. The main window is its parent and deletes it.
    if (!compare_)
        compare_ = new CompareWindow(this);
    ShowInFront(compare_);
}

void TForm1::CompareWithImage(const SysExImage& image, const QString& name) {
    if (!compare_)
        compare_ = new CompareWindow(this);
    // Compared before it is shown: if the image is refused with a FileError, the window is not
    // brought forward.
    compare_->CompareWithImage(image, name);
    ShowInFront(compare_);
}

// Checks the patch bay against the last dump sent with Send All Patches, not against the set as it
// is now, which may have been edited since. A full match ends in a message; otherwise the Compare
// window shows the differences.
void TForm1::Verify1Click() {
    const std::optional<MidiSession::SentDump> sent = MidiSession::Of(this)->LastSentAll();
    if (!sent) {
        MessageBox::Tell(this, QStringLiteral("Verify Sent Patches"),
                         QStringLiteral("No patches were sent yet. Verify compares the patch "
                                        "bay's dump with the patches last sent with Send All "
                                        "Patches."));
        return;
    }
    PatchSet sentSet;
    // The sent bytes are decoded by the same calls as the dump that comes back, so both sides have
    // been through the same conversion before they are compared.
    ApplySysExImage(ReadSysExImage(sent->image), sentSet, 0, inputButtons_, outputButtons_);
    const QString when = QLocale().toString(sent->at, QLocale::ShortFormat);
    QPointer<TForm1> self(this);
    MidiSession::Of(this)->GetDumpInto(
        QStringLiteral("It will be compared with the patches sent to %1 at %2; nothing here "
                       "changes.")
            .arg(sent->to, when),
        [self, sentSet, when](const SysExImage& image, const QString& source) {
            if (!self)
                return;
            PatchSet got;
            ApplySysExImage(image, got, 0, self->inputButtons_, self->outputButtons_);
            const int differing = DifferingPatchCount(CompareSets(sentSet, got));
            if (differing == 0) {
                MessageBox::Tell(
                    self, QStringLiteral("Verify Sent Patches"),
                    QStringLiteral("All %1 patches match what was sent.").arg(kPatchCount));
                return;
            }
            // Reached only when something differs, so a match neither creates the window nor
            // replaces the comparison it holds.
            if (!self->compare_)
                self->compare_ = new CompareWindow(self);
            // Fixed, because the left side is what was sent: editing the main window's set
            // afterwards must not change this result.
            self->compare_->CompareFixed(
                sentSet, QStringLiteral("Sent at %1").arg(when), got,
                QStringLiteral("the patch bay"),
                QStringLiteral("The patch bay's dump came from %1. %2 of the %3 patches %4 not "
                               "match what was sent.")
                    .arg(source)
                    .arg(differing)
                    .arg(kPatchCount)
                    .arg(differing == 1 ? QStringLiteral("does") : QStringLiteral("do")));
            ShowInFront(self->compare_);
        });
}
