/*
 * Shows the entries of a PatchHistory in a table, narrows them by kind and patch name, and runs
 * commands on the selected row. Entries pass from the history through ShowChosen into
 * HistoryModel, which keeps the full list plus the positions that pass the filters; the table sees
 * only those positions. Refilling the model clears the selection, so ShowChosen notes the selected
 * entry first and selects a row again afterwards. Reload shows the newest entries at once and
 * replaces them when the whole history has been read. Both that replacement and reloads caused by
 * new records wait while a label is being typed.
 */
#include "history/HistoryWindow.h"

#include "app/MainForm.h"
#include "files/ChecksumQuestion.h"
#include "files/FileAccess.h"
#include "files/ReplaceQuestion.h"
#include "files/SysExImage.h"
#include "toolkit/FileDialog.h"
#include "toolkit/FileName.h"
#include "toolkit/HandlerGuard.h"
#include "toolkit/MessageBox.h"

#include <QAbstractItemDelegate>
#include <QAbstractTableModel>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

// The entries as rows, newest first, with the ones the kind and the search leave out hidden.
// Only the label can be edited; it is stored as soon as it is typed.
class HistoryModel : public QAbstractTableModel {
  public:
    // The order is shared with the titles in headerData, and ColumnCount must stay last because it
    // serves as the number of columns.
    enum Column { When, What, Where, SetName, Held, Label, ColumnCount };

    HistoryModel(PatchHistory* history, QObject* parent)
        : QAbstractTableModel(parent), history_(history) {}

    // Shows only the entries of this kind (none: every kind) whose contents are among these
    // (none: all); contents are sorted. Entries given replace those shown before.
    void Show(std::optional<std::vector<HistoryEntry>> entries, std::optional<Passage> kind,
              std::optional<std::vector<qint64>> contents) {
        // Without new entries the list read earlier stays, so a change of kind or search only
        // filters again.
        if (entries)
            entries_ = std::move(*entries);
        // Both filters are replaced on every call, so passing none lifts the earlier one.
        kind_ = kind;
        contents_ = std::move(contents);
        Refilter();
    }

    // A row is a position in shown_, which holds a position in entries_: with shown_ = {0, 3}, row
    // 1 is entries_[3]. The row is not checked and must be below rowCount(). The reference holds
    // only until Show replaces the entries.
    const HistoryEntry& At(int row) const { return entries_[size_t(shown_[size_t(row)])]; }
    // Gives -1 for an entry that a filter hides as well as for one that is not in the list read so
    // far.
    int RowOf(qint64 id) const {
        for (size_t row = 0; row < shown_.size(); ++row)
            if (entries_[size_t(shown_[row])].id == id)
                return int(row);
        return -1;
    }
    // Counts the entries before filtering; ShowChosen sets it against rowCount() to word the
    // count.
    int Total() const { return int(entries_.size()); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        // Qt asks for the children of a cell too; a table's cells have none, so a valid parent
        // must give 0.
        return parent.isValid() ? 0 : int(shown_.size());
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : ColumnCount;
    }

    QVariant data(const QModelIndex& index, int role) const override {
        // The edit role returns the same text as the display role, so a label's editor opens with
        // the present label. The tooltip role shows in full what a narrow column cuts short.
        if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::ToolTipRole)
            return QVariant();
        const HistoryEntry& entry = At(index.row());
        switch (index.column()) {
        case When:
            // The entry's time is in milliseconds since the epoch and is shown in local time.
            return QDateTime::fromMSecsSinceEpoch(entry.when)
                .toString(QStringLiteral("d MMM yyyy HH:mm:ss"));
        case What:
            return PassageText(entry.passage);
        case Where:
            return QDir::toNativeSeparators(FileName::Display(entry.where));
        case SetName:
            return FileName::Display(entry.setName);
        case Held:
            return entry.patchCount == 1 ? QStringLiteral("1 patch")
                                         : QStringLiteral("%1 patches").arg(entry.patchCount);
        case Label:
            return entry.label;
        default:
            return QVariant();
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return QVariant();
        static const char* const titles[ColumnCount] = {"When", "What", "Where",
                                                        "Set",  "Held", "Label"};
        return QString::fromLatin1(titles[section]);
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override {
        // Only the label column gets the editable flag, so the table's edit triggers open no
        // editor in the other columns.
        Qt::ItemFlags flags = QAbstractTableModel::flags(index);
        if (index.column() == Label)
            flags |= Qt::ItemIsEditable;
        return flags;
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (role != Qt::EditRole || index.column() != Label)
            return false;
        HistoryEntry& entry = entries_[size_t(shown_[size_t(index.row())])];
        const QString label = value.toString().trimmed();
        // An unchanged label is not written again. The comparison comes after trimming, so adding
        // only spaces at the ends counts as no change.
        if (label == entry.label)
            return false;
        // The history is written first; when that fails the list keeps the old label and so agrees
        // with what is stored.
        if (!history_->SetLabel(entry.id, label))
            return false;
        entry.label = label;
        emit dataChanged(index, index);
        return true;
    }

  private:
    void Refilter() {
        // The reset tells the views that all rows and indexes are void. Its end emits modelReset,
        // on which the window brings its buttons up to date.
        beginResetModel();
        shown_.clear();
        shown_.reserve(entries_.size());
        for (size_t i = 0; i < entries_.size(); ++i) {
            const HistoryEntry& entry = entries_[i];
            if (kind_ && entry.passage != *kind_)
                continue;
            // The binary search relies on contents_ being sorted. With {4, 9}, entries whose
            // contentId is 4 or 9 stay, however many share one. An empty list hides every entry,
            // unlike no list, which hides none.
            if (contents_ &&
                !std::binary_search(contents_->begin(), contents_->end(), entry.contentId))
                continue;
            // Positions are added in rising order, so the rows keep the order of entries_.
            shown_.push_back(int(i));
        }
        endResetModel();
    }

    PatchHistory* history_;
    std::vector<HistoryEntry> entries_;
    // Positions in entries_, one for each visible row; they mean nothing for a new entries_ until
    // Refilter has run.
    std::vector<int> shown_;
    std::optional<Passage> kind_;
    std::optional<std::vector<qint64>> contents_;
};

namespace {

// Names an entry in questions and error messages. An entry without a set name is named by its
// place instead.
QString Describe(const HistoryEntry& entry) {
    const QString when =
        QDateTime::fromMSecsSinceEpoch(entry.when).toString(QStringLiteral("d MMM yyyy HH:mm"));
    const QString what = FileName::Display(entry.setName.isEmpty() ? entry.where : entry.setName);
    return QStringLiteral("%1 %2 on %3").arg(PassageText(entry.passage), what, when);
}

} // namespace

// The widgets and the model have this window as parent, so Qt deletes them with it. The history is
// only pointed to and must outlive the window.
HistoryWindow::HistoryWindow(TForm1* mainWindow, PatchHistory* history)
    : QDialog(mainWindow), mainWindow_(mainWindow), history_(history),
      model_(new HistoryModel(history, this)), kind_(new QComboBox(this)),
      search_(new QLineEdit(this)), table_(new QTableView(this)), count_(new QLabel(this)),
      open_(new QPushButton(QStringLiteral("&Open"), this)),
      compare_(new QPushButton(QStringLiteral("&Compare"), this)),
      export_(new QPushButton(QStringLiteral("&Export .syx..."), this)),
      label_(new QPushButton(QStringLiteral("Edit &Label"), this)),
      delete_(new QPushButton(QStringLiteral("&Delete..."), this)) {
    setObjectName(QStringLiteral("History"));
    setWindowTitle(QStringLiteral("History"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // An open History window alone must not keep the application running once its other windows
    // are closed.
    setAttribute(Qt::WA_QuitOnClose, false);

    kind_->setObjectName(QStringLiteral("HistoryKind"));
    kind_->setAccessibleName(QStringLiteral("Show"));
    // This item must stay at index 0: ShowChosen takes index 0 as no filter and reads a Passage
    // from the data of the others.
    kind_->addItem(QStringLiteral("All entries"));
    for (Passage passage :
         {Passage::Opened, Passage::Saved, Passage::Received, Passage::Sent, Passage::NotSent})
        kind_->addItem(PassageText(passage), static_cast<int>(passage));
    auto* kindLabel = new QLabel(QStringLiteral("&Show:"), this);
    kindLabel->setBuddy(kind_);

    search_->setObjectName(QStringLiteral("HistorySearch"));
    search_->setAccessibleName(QStringLiteral("Patch name"));
    search_->setPlaceholderText(QStringLiteral("any patch's name, or part of it"));
    search_->setClearButtonEnabled(true);
    auto* searchLabel = new QLabel(QStringLiteral("Patch &name:"), this);
    searchLabel->setBuddy(search_);

    table_->setObjectName(QStringLiteral("HistoryTable"));
    table_->setAccessibleName(QStringLiteral("History entries"));
    table_->setModel(model_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The commands act on the first selected row only, which is the whole selection as long as one
    // row at most can be selected.
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    // The label is typed after F2 or a double click on it; a double click elsewhere opens.
    table_->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::DoubleClicked);
    table_->setAlternatingRowColors(true);
    table_->setWordWrap(false);
    // A long path keeps its file name in sight.
    table_->setTextElideMode(Qt::ElideMiddle);
    // Tab leaves the table for the next control instead of moving from cell to cell.
    table_->setTabKeyNavigation(false);
    table_->verticalHeader()->hide();
    // Fixed widths: measuring the contents would read every one of thousands of rows.
    const QFontMetrics metrics = table_->fontMetrics();
    // The width of a sample text in the table's font, with 16 pixels added so that the text does
    // not fill the column edge to edge.
    const auto width = [&](const char* sample) {
        return metrics.horizontalAdvance(QString::fromLatin1(sample)) + 16;
    };
    table_->setColumnWidth(HistoryModel::When, width("00 May 0000 00:00:00"));
    table_->setColumnWidth(HistoryModel::What, width("Received"));
    table_->setColumnWidth(HistoryModel::Where, width("/home/someone/music/patches/xxxxxxx"));
    table_->setColumnWidth(HistoryModel::SetName, width("studio-set-xx.syx"));
    table_->setColumnWidth(HistoryModel::Held, width("50 patches"));
    // The label is the last column and takes the width that is left, which is why it gets none
    // above.
    table_->horizontalHeader()->setStretchLastSection(true);

    count_->setObjectName(QStringLiteral("HistoryCount"));
    open_->setObjectName(QStringLiteral("HistoryOpen"));
    compare_->setObjectName(QStringLiteral("HistoryCompare"));
    compare_->setToolTip(QStringLiteral("Compares the patch set with the entry's, patch by patch "
                                        "(entries of all patches)"));
    export_->setObjectName(QStringLiteral("HistoryExport"));
    label_->setObjectName(QStringLiteral("HistoryLabel"));
    delete_->setObjectName(QStringLiteral("HistoryDelete"));
    // No default button: Return in the table opens the entry through the table itself, and
    // Return that ends typing a label must only end it.
    open_->setToolTip(QStringLiteral("Puts the entry's patches into the patch set (Undo takes "
                                     "them out again)"));

    auto* filters = new QHBoxLayout;
    filters->addWidget(kindLabel);
    filters->addWidget(kind_);
    filters->addSpacing(12);
    filters->addWidget(searchLabel);
    filters->addWidget(search_, 1);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {open_, compare_, export_, label_, delete_})
        buttons->addWidget(button);
    buttons->addStretch(1);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("HistoryClose"));
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(table_, 1);
    layout->addWidget(count_);
    layout->addLayout(buttons);
    // Room for the columns and a dozen rows, on a small screen (or a large scale) no larger
    // than the screen leaves with a frame and a panel around it.
    QSize size(980, 520);
    // Each dimension is limited by itself: an available area of 800 by 480 leaves 768 by 416,
    // while 1920 by 1080 leaves the size at 980 by 520.
    if (const QScreen* screen = mainWindow->screen())
        size = size.boundedTo(screen->availableGeometry().size() - QSize(32, 64));
    resize(size);

    // Connected after the kinds are added, because the first item put into an empty combo box
    // moves its index from -1 to 0 and would call ShowChosen too early.
    connect(kind_, &QComboBox::currentIndexChanged, this, Guard([this] { ShowChosen(); }));
    connect(search_, &QLineEdit::textChanged, this, Guard([this] { ShowChosen(); }));
    connect(table_, &QTableView::activated, this, Guard([this] { OpenSelected(); }));
    connect(open_, &QPushButton::clicked, this, Guard([this] { OpenSelected(); }));
    connect(compare_, &QPushButton::clicked, this, Guard([this] { CompareSelected(); }));
    connect(export_, &QPushButton::clicked, this, Guard([this] { ExportSelected(); }));
    connect(label_, &QPushButton::clicked, this, Guard([this] { EditLabel(); }));
    connect(delete_, &QPushButton::clicked, this, Guard([this] { DeleteSelected(); }));
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    auto* deleteKey = new QShortcut(QKeySequence::Delete, table_);
    // The key works only while the table itself has the focus, so Delete in the search box or in a
    // label being typed still erases text.
    deleteKey->setContext(Qt::WidgetShortcut);
    connect(deleteKey, &QShortcut::activated, this, Guard([this] { DeleteSelected(); }));
    // The selection model belongs to the model set above; setting another model on the table would
    // replace it and lose this connection.
    connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { SelectionChanged(); });
    // The selection model clears itself on a reset without emitting selectionChanged, so the
    // buttons need this second signal.
    connect(model_, &QAbstractItemModel::modelReset, this, [this] { SelectionChanged(); });
    // What the editor records while the window is open shows at once.
    reloadSoon_.setSingleShot(true);
    // With no delay the timer fires when control is back in the event loop. Starting it again
    // while it waits only restarts it, so ten changes in a row give one reload.
    reloadSoon_.setInterval(0);
    connect(&reloadSoon_, &QTimer::timeout, this, Guard([this] { ReloadSoon(); }));
    connect(history_, &PatchHistory::Changed, &reloadSoon_, qOverload<>(&QTimer::start));
    // Queued, so that it runs after the view has handled the closing of the editor; until then the
    // focus may still be in it and TypingLabel() would put the reload off again.
    connect(
        table_->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
        [this] {
            // The flag is left for Reload to clear. If another label is being typed by then,
            // ReloadSoon waits for that one to end too.
            if (reloadWhenTyped_)
                reloadSoon_.start();
        },
        Qt::QueuedConnection);

    // The first filling comes after the connections, so its reset and selection already set the
    // buttons.
    Reload();
    table_->setFocus();
}

void HistoryWindow::Reload() {
    reloadWhenTyped_ = false;
    // The callback below keeps this number. If reload 2 is still reading when reload 3 starts, its
    // answer finds reloads_ at 3 and is dropped.
    const quint64 reload = ++reloads_;
    std::vector<HistoryEntry> newest = history_->NewestEntries(kFirstEntries);
    // A full batch means there may be more: 249 entries are the whole history, 250 start the
    // second reading even if no older one exists. It is set before ShowChosen, which words the
    // count and keeps a pending selection by it.
    readingRest_ = newest.size() == size_t(kFirstEntries);
    ShowChosen(std::move(newest));
    if (!readingRest_)
        return;
    history_->ReadEntries(this, [this, reload](std::vector<HistoryEntry> all) {
        if (reload != reloads_)
            return; // a later reload reads them again
        if (TypingLabel()) {
            // Showing them would take the label being typed away with its row.
            reloadWhenTyped_ = true;
            // The entries just read are dropped and readingRest_ stays true; the reload after the
            // typing reads both parts again.
            return;
        }
        // Cleared first, so that ShowChosen gives the final count and stops waiting for an entry
        // that is not there.
        readingRest_ = false;
        ShowChosen(std::move(all));
    });
}

// A label's editor is a child of the table's viewport. The table itself is not below its viewport,
// so focus on the table does not count as typing; nor does no focus at all.
bool HistoryWindow::TypingLabel() const {
    const QWidget* focus = QApplication::focusWidget();
    return focus && table_->viewport()->isAncestorOf(focus);
}

void HistoryWindow::ReloadSoon() {
    // A reload would take the label being typed away with its row.
    if (TypingLabel()) {
        reloadWhenTyped_ = true;
        return;
    }
    Reload();
}

void HistoryWindow::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // QDialog would answer Return by clicking its default button, and push buttons in a dialog can
    // become that by themselves. The key is therefore consumed here unless a button has the focus;
    // other keys, such as Escape, keep their usual effect.
    if (enter && !qobject_cast<QPushButton*>(QApplication::focusWidget())) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void HistoryWindow::ShowChosen(std::optional<std::vector<HistoryEntry>> entries) {
    // Taken before the model is filled, since the reset clears the selection. It is a copy, so
    // replacing the entries does not touch it.
    const std::optional<HistoryEntry> selected = Selected();
    std::optional<Passage> kind;
    if (kind_->currentIndex() > 0)
        kind = static_cast<Passage>(kind_->currentData().toInt());
    std::optional<std::vector<qint64>> contents;
    const QString text = search_->text().trimmed();
    // Blank search text leaves contents unset, which shows every name.
    if (!text.isEmpty())
        contents = history_->ContentsWithPatchNamed(text);
    model_->Show(std::move(entries), kind, std::move(contents));
    // An entry waiting to be selected, as after a deletion, goes before the one selected now.
    std::optional<qint64> keep = selectWhenShown_;
    if (!keep && selected)
        keep = selected->id;
    int row = keep ? model_->RowOf(*keep) : -1;
    // The wish is dropped once met or once the whole history is in. While older entries are still
    // being read it is kept: the first row is selected for now, and the wanted one when the rest
    // arrives.
    if (row >= 0 || !readingRest_)
        selectWhenShown_.reset();
    // With nothing to keep, the first row is selected, so the buttons have an entry to act on
    // whenever the list is not empty.
    if (row < 0 && model_->rowCount() > 0)
        row = 0;
    if (row >= 0)
        table_->selectRow(row);

    const int shown = model_->rowCount();
    QString count;
    // The order of the cases matters: while the rest is being read, Total() counts only the newest
    // entries, so the comparison with it must come later. With 12 of 250 matching, the text speaks
    // of 12 of the newest 250.
    if (!history_->Usable())
        count = QStringLiteral("The history cannot be used in this run.");
    else if (readingRest_)
        count = QStringLiteral("%1 of the newest %2 entries; reading the older ones...")
                    .arg(shown)
                    .arg(model_->Total());
    else if (shown == model_->Total())
        count = shown == 1 ? QStringLiteral("1 entry") : QStringLiteral("%1 entries").arg(shown);
    else
        count = QStringLiteral("%1 of %2 entries").arg(shown).arg(model_->Total());
    count_->setText(count);
}

void HistoryWindow::SelectionChanged() {
    // The loop switches all five buttons alike; Compare is narrowed after it, or the loop would
    // enable it for single patches too. Testing any first keeps an empty selection from being
    // dereferenced.
    const bool any = Selected().has_value();
    for (QPushButton* button : {open_, compare_, export_, label_, delete_})
        button->setEnabled(any);
    // Sets are compared whole; an entry of one patch is opened to be seen.
    compare_->setEnabled(any && Selected()->patchCount == kPatchCount);
}

// Returns a copy, so callers can go on using the entry after a reload has replaced the list.
std::optional<HistoryEntry> HistoryWindow::Selected() const {
    const QModelIndexList rows = table_->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return std::nullopt;
    return model_->At(rows.first().row());
}

QByteArray HistoryWindow::SelectedBytes(const HistoryEntry& entry) const {
    // The bytes are fetched by id at the moment of use; the list holds only the description, and
    // the entry may have gone from the history since it was read.
    const std::optional<QByteArray> bytes = history_->BytesOf(entry.id);
    if (!bytes)
        throw FileError(QStringLiteral("The entry %1 is no longer in the history.")
                            .arg(Describe(entry))
                            .toStdString());
    return *bytes;
}

SysExImage HistoryWindow::SelectedImage(const HistoryEntry& entry) const {
    const QByteArray bytes = SelectedBytes(entry);
    try {
        // The last argument makes messages place a byte in the "entry" instead of the "file". A
        // wrong checksum raises nothing here; OpenSelected asks about it. Other faults become
        // FileError, so callers meet one type for missing and unreadable entries.
        return ReadSysExImage(Bytes(bytes.begin(), bytes.end()), "entry");
    } catch (const SysExError& e) {
        throw FileError(QStringLiteral("The entry %1 cannot be read: %2")
                            .arg(Describe(entry), QString::fromStdString(e.what()))
                            .toStdString());
    }
}

void HistoryWindow::OpenSelected() {
    const std::optional<HistoryEntry> entry = Selected();
    if (!entry)
        return;
    const SysExImage image = SelectedImage(*entry);
    // Asked only when the stored and computed checksums differ; declining leaves the patch set as
    // it is.
    if (!image.checksumMatches() &&
        !ConfirmChecksumMismatch(this, image, QStringLiteral("the entry ") + Describe(*entry),
                                 QStringLiteral("entry")))
        return;
    mainWindow_->OpenImage(image, QStringLiteral("Open ") + Describe(*entry));
}

void HistoryWindow::CompareSelected() {
    if (const std::optional<HistoryEntry> entry = Selected())
        mainWindow_->CompareWithImage(SelectedImage(*entry), Describe(*entry));
}

void HistoryWindow::ExportSelected() {
    const std::optional<HistoryEntry> entry = Selected();
    if (!entry)
        return;
    // Fetched before the dialog, so a missing entry is reported before a path is chosen. The bytes
    // are not decoded, and the file gets them just as they are stored.
    const QByteArray bytes = SelectedBytes(*entry);
    QString proposed = entry->setName;
    // The quotes in the format keep letters of the fixed text from being read as date fields. The
    // time has no colon, which Windows does not allow in file names.
    if (proposed.isEmpty())
        proposed = QDateTime::fromMSecsSinceEpoch(entry->when)
                       .toString(QStringLiteral("'patch bay 'yyyy-MM-dd HHmm'.syx'"));
    const QString folder = FileDialog::FolderOf(mainWindow_->setFile());
    const QString path = FileDialog::GetSaveFileName(
        this, {QStringLiteral("Export the Entry as a SysEx File"),
               QStringLiteral("Sysex Files (*.SYX)|*.SYX"), QStringLiteral("syx"),
               folder.isEmpty() ? proposed : folder + QLatin1Char('/') + proposed,
               AskReplacingWith(entry->patchCount == 1 ? QStringLiteral("this one patch")
                                                       : QStringLiteral("this patch set"))});
    // An empty path means the dialog was cancelled.
    if (path.isEmpty())
        return;
    WriteFileBytes(path, bytes);
    const QFileInfo file(path);
    // The export is itself recorded as a save, after the writing, with the full path as its place
    // and the bare file name as its set name.
    history_->Record(Passage::Saved, bytes, file.absoluteFilePath(), file.fileName());
}

void HistoryWindow::EditLabel() {
    const QModelIndexList rows = table_->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return;
    // selectedRows() gives indexes of the first column, which cannot be edited, so the index of
    // the label in the same row is made here. What is typed is stored through the model's setData.
    const QModelIndex label = model_->index(rows.first().row(), HistoryModel::Label);
    table_->setCurrentIndex(label);
    table_->setFocus();
    table_->edit(label);
}

void HistoryWindow::DeleteSelected() {
    const std::optional<HistoryEntry> entry = Selected();
    if (!entry)
        return;
    if (!MessageBox::AskYesNo(this, QStringLiteral("Delete"),
                              QStringLiteral("Delete the entry %1 from the history? This cannot "
                                             "be undone.")
                                  .arg(Describe(*entry))))
        return;
    // The entry after it takes the selection, or the one before it at the end of the list,
    // also when the reload shows it only with the older entries.
    const int row = table_->selectionModel()->selectedRows().first().row();
    // The neighbour is kept by id because rows shift once the entry is gone. Of rows 0 to 4,
    // deleting row 2 keeps the entry of row 3, and deleting row 4 also keeps that of row 3. A sole
    // entry has no neighbour and sets nothing.
    if (row + 1 < model_->rowCount())
        selectWhenShown_ = model_->At(row + 1).id;
    else if (row > 0)
        selectWhenShown_ = model_->At(row - 1).id;
    history_->Remove(entry->id);
    // Reload also raises the reload number, so a reading begun before the removal cannot bring the
    // deleted entry back into the list.
    Reload();
}
