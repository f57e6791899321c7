/*
 * Builds a log entry for each message or event, gathers the entries, and hands them in batches to
 * a table model that a window shows and copies as text. Add and Note both go through Queue into
 * pending_; the timer, or a direct call of Flush, moves them on into entries_, the only rows the
 * view knows of. Whatever is pushed out of either container is counted in dropped_. The window
 * learns of a change through Flushed, which it uses to rewrite its count line and to scroll.
 */
#include "midi/MidiLog.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

MidiLog::MidiLog(QObject* parent) : QAbstractTableModel(parent) {
    // Single-shot, because Queue starts the timer when there is something to show: an idle log
    // costs no ticks.
    batch_.setSingleShot(true);
    batch_.setInterval(kBatchEveryMs);
    connect(&batch_, &QTimer::timeout, this, &MidiLog::Flush);
}

// count is how many bytes can be read at data, size the length to show. A 20-byte message keeps
// its first 8 bytes, and since 20 is more than 8, HexText marks the rest with " ...".
void MidiLog::Add(MidiLogEntry::Way way, const QString& port, const uint8_t* data, size_t count,
                  qint64 size, const QString& meaning) {
    MidiLogEntry entry;
    entry.at = QDateTime::currentMSecsSinceEpoch();
    entry.way = way;
    entry.port = port;
    entry.size = size;
    entry.firstBytes = QByteArray(reinterpret_cast<const char*>(data),
                                  static_cast<qsizetype>(std::min<size_t>(count, kFirstBytes)));
    entry.meaning = meaning;
    Queue(std::move(entry));
}

// way and size keep their defaults, Way::Note and 0, which is why Cell leaves the size of such a
// row blank.
void MidiLog::Note(const QString& port, const QString& what) {
    MidiLogEntry entry;
    entry.at = QDateTime::currentMSecsSinceEpoch();
    entry.port = port;
    entry.meaning = what;
    Queue(std::move(entry));
}

void MidiLog::Queue(MidiLogEntry entry) {
    // Of a flood, only the last kMaxEntries can ever be shown: the rest are counted.
    if (pending_.size() >= 2 * static_cast<size_t>(kMaxEntries)) {
        // With 2,000 entries waiting, the oldest 1,000 go and the new one makes 1,001. Trimming
        // only at twice the limit means one erase per thousand entries in a flood, instead of one
        // for each.
        const auto drop = static_cast<std::ptrdiff_t>(pending_.size()) - kMaxEntries;
        pending_.erase(pending_.begin(), pending_.begin() + drop);
        dropped_ += drop;
    }
    pending_.push_back(std::move(entry));
    // A running timer is left alone. Restarting it for each entry would put Flush off for as long
    // as messages kept coming faster than the interval.
    if (!batch_.isActive())
        batch_.start();
}

void MidiLog::Flush() {
    // Flush is also called directly, so a tick may still be due; the next Queue starts the timer
    // again.
    batch_.stop();
    if (pending_.empty())
        return;
    const auto limit = static_cast<size_t>(kMaxEntries);
    if (pending_.size() >= limit) {
        // The batch alone fills the log: the table is set afresh, once.
        beginResetModel();
        // Counted before entries_ is cleared, since its size is part of the sum: 300 rows in the
        // table and 1,200 waiting make 500 dropped, and the last 1,000 waiting become the table.
        dropped_ += static_cast<qint64>(entries_.size() + pending_.size() - limit);
        entries_.clear();
        for (auto it = pending_.end() - static_cast<std::ptrdiff_t>(limit); it != pending_.end();
             ++it)
            entries_.push_back(std::move(*it));
        endResetModel();
    } else {
        // With 950 rows and 100 waiting, over is 50: rows 0 to 49 go, then rows 900 to 999 are
        // added. The comparison keeps the unsigned subtraction from wrapping below zero. As fewer
        // than limit entries wait here, over stays below entries_.size() and the erase within
        // range.
        const size_t over = entries_.size() + pending_.size() > limit
                                ? entries_.size() + pending_.size() - limit
                                : 0;
        if (over > 0) {
            beginRemoveRows({}, 0, static_cast<int>(over) - 1);
            entries_.erase(entries_.begin(), entries_.begin() + static_cast<std::ptrdiff_t>(over));
            dropped_ += static_cast<qint64>(over);
            endRemoveRows();
        }
        // Read after the removal, because the new rows are numbered from the shortened table. Both
        // begin calls take the last row inclusively, hence the - 1.
        const int first = static_cast<int>(entries_.size());
        beginInsertRows({}, first, first + static_cast<int>(pending_.size()) - 1);
        for (MidiLogEntry& entry : pending_)
            entries_.push_back(std::move(entry));
        endInsertRows();
    }
    pending_.clear();
    emit Flushed();
}

// The waiting entries go too, or the next batch would bring back messages from before the
// clearing. Flushed is emitted so that the window's count line starts again from zero.
void MidiLog::Clear() {
    batch_.stop();
    beginResetModel();
    entries_.clear();
    pending_.clear();
    dropped_ = 0;
    endResetModel();
    emit Flushed();
}

// A valid parent is a cell, and cells have no children; a tree view would otherwise look for rows
// below each one.
int MidiLog::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(entries_.size());
}

int MidiLog::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QString MidiLog::TimeText(qint64 at) {
    return QDateTime::fromMSecsSinceEpoch(at).toString(QStringLiteral("HH:mm:ss.zzz"));
}

// size is the length of the whole message, bytes only its kept start: F0 and 00 with size 2 give
// "F0 00", with size 9 "F0 00 ...".
QString MidiLog::HexText(const QByteArray& bytes, qint64 size) {
    QString text = QString::fromLatin1(bytes.toHex(' ').toUpper());
    if (size > bytes.size())
        text += QStringLiteral(" ...");
    return text;
}

QString MidiLog::WayText(MidiLogEntry::Way way) {
    switch (way) {
    case MidiLogEntry::Way::Sent:
        return QStringLiteral("sent");
    case MidiLogEntry::Way::Received:
        return QStringLiteral("received");
    case MidiLogEntry::Way::Note:
        break;
    }
    return QStringLiteral("note");
}

// Both the table and the copied text get their cells here, so the two cannot differ.
QString MidiLog::Cell(const MidiLogEntry& entry, int column) const {
    switch (column) {
    case Time:
        return TimeText(entry.at);
    case Way:
        return WayText(entry.way);
    case Port:
        return entry.port;
    case Size:
        return entry.way == MidiLogEntry::Way::Note ? QString() : QLocale().toString(entry.size);
    case FirstBytes:
        return HexText(entry.firstBytes, entry.size);
    case Meaning:
        return entry.meaning;
    default:
        return {};
    }
}

QVariant MidiLog::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= static_cast<int>(entries_.size()))
        return {};
    const MidiLogEntry& entry = entries_[static_cast<size_t>(index.row())];
    // The tool tip repeats the cell's text, so a cell cut off by a narrow column can still be
    // read.
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return Cell(entry, index.column());
    if (role == Qt::TextAlignmentRole && index.column() == Size)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
    return {};
}

QVariant MidiLog::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case Time:
        return QStringLiteral("Time");
    case Way:
        return QStringLiteral("Way");
    case Port:
        return QStringLiteral("Port");
    case Size:
        return QStringLiteral("Bytes");
    case FirstBytes:
        return QStringLiteral("First bytes");
    case Meaning:
        return QStringLiteral("What the editor made of it");
    default:
        return {};
    }
}

// Puts the count of dropped entries above the heading, so a reader of the copy can tell that its
// first line is not where the log began. Columns follow the order of the Column enum.
QString MidiLog::Text() const {
    QString text = QStringLiteral("MIDI log of the Quelm editor %1, copied %2\n")
                       .arg(QApplication::applicationVersion(),
                            QDateTime::currentDateTime().toString(Qt::ISODate));
    if (dropped_ > 0)
        text +=
            QStringLiteral("(%1 older messages are not kept.)\n").arg(QLocale().toString(dropped_));
    QStringList heading;
    for (int column = 0; column < ColumnCount; ++column)
        heading << headerData(column, Qt::Horizontal).toString();
    text += heading.join(QLatin1Char('\t')) + QLatin1Char('\n');
    for (const MidiLogEntry& entry : entries_) {
        QStringList cells;
        for (int column = 0; column < ColumnCount; ++column)
            cells << Cell(entry, column);
        text += cells.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    // Entries still waiting are newer than those in the table, so they come after them. A caller
    // that has not called Flush gets them all the same.
    for (const MidiLogEntry& entry : pending_) {
        QStringList cells;
        for (int column = 0; column < ColumnCount; ++column)
            cells << Cell(entry, column);
        text += cells.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    return text;
}

// Qt::Window makes this a window of its own although it has an owner. The log is used by reference
// and not owned.
MidiLogWindow::MidiLogWindow(MidiLog& log, QWidget* owner) : QWidget(owner, Qt::Window), log_(log) {
    setObjectName(QStringLiteral("MidiLogWindow"));
    setWindowTitle(QStringLiteral("MIDI Log"));
    // An open log window does not keep the application running once the other windows are closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("&Messages sent and received:"), this);
    view_ = new QTreeView(this);
    view_->setObjectName(QStringLiteral("LogView"));
    view_->setAccessibleName(QStringLiteral("MIDI messages sent and received"));
    view_->setRootIsDecorated(false);
    view_->setItemsExpandable(false);
    view_->setUniformRowHeights(true); // no measuring of rows as they come
    view_->setAlternatingRowColors(true);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setModel(&log_);
    view_->header()->setStretchLastSection(true);
    view_->header()->setSectionResizeMode(QHeaderView::Interactive);
    // Widths come from sample texts in the view's own font: the time as TimeText writes it, and
    // eight bytes as HexText does, with the underscores as a margin. Meaning takes whatever is
    // left, being the last section.
    const QFontMetrics metrics = view_->fontMetrics();
    view_->setColumnWidth(MidiLog::Time,
                          metrics.horizontalAdvance(QStringLiteral("00:00:00.000__")));
    view_->setColumnWidth(MidiLog::Way, metrics.horizontalAdvance(QStringLiteral("received__")));
    view_->setColumnWidth(MidiLog::Port, metrics.horizontalAdvance(QLatin1Char('M')) * 16);
    view_->setColumnWidth(MidiLog::Size, metrics.horizontalAdvance(QStringLiteral("00,000__")));
    view_->setColumnWidth(MidiLog::FirstBytes, metrics.horizontalAdvance(QStringLiteral(
                                                   "F0 00 00 00 00 00 00 00 ...__")));
    label->setBuddy(view_);
    view_->setMinimumSize(760, 300);
    kept_ = new QLabel(this);
    kept_->setObjectName(QStringLiteral("KeptText"));
    kept_->setWordWrap(true);

    // Copy All first: it is what the window is for.
    auto* copy = new QPushButton(QStringLiteral("&Copy All"), this);
    copy->setObjectName(QStringLiteral("CopyButton"));
    copy->setAccessibleDescription(
        QStringLiteral("Puts the whole log on the clipboard as text, for a bug report"));
    auto* clear = new QPushButton(QStringLiteral("C&lear"), this);
    clear->setObjectName(QStringLiteral("ClearButton"));
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("CloseButton"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(copy);
    buttons->addWidget(clear);
    buttons->addStretch();
    buttons->addWidget(close);
    layout->addWidget(label);
    layout->addWidget(view_);
    layout->addWidget(kept_);
    layout->addLayout(buttons);

    connect(copy, &QPushButton::clicked, this, &MidiLogWindow::Copy);
    // Goes straight to the model; the window hears of the result through Flushed like any other
    // change.
    connect(clear, &QPushButton::clicked, &log_, &MidiLog::Clear);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);

    // The table follows the newest message while it is scrolled to the bottom; scrolled up
    // to read, it stays where it is.
    QScrollBar* scroll = view_->verticalScrollBar();
    // The position must be read before the rows change. Afterwards the maximum has grown, and a
    // view that had been at the bottom would look as if it were scrolled up.
    const auto note = [this, scroll] { atBottom_ = scroll->value() >= scroll->maximum(); };
    connect(&log_, &QAbstractItemModel::rowsAboutToBeInserted, this, note);
    connect(&log_, &QAbstractItemModel::modelAboutToBeReset, this, note);
    connect(&log_, &MidiLog::Flushed, this, [this] {
        UpdateKept();
        if (atBottom_)
            view_->scrollToBottom();
    });
    UpdateKept();
    view_->scrollToBottom();
    view_->setFocus();
}

// Flush comes first: by way of Flushed it rewrites the count line, which would wipe out the
// sentence added below.
void MidiLogWindow::Copy() {
    log_.Flush();
    QApplication::clipboard()->setText(log_.Text());
    kept_->setText(kept_->text() + QStringLiteral(" Copied to the clipboard."));
}

// Writes the line from scratch, which also removes the note left by Copy. After 1,050 entries it
// gives 1,000 kept and 50 dropped.
void MidiLogWindow::UpdateKept() {
    QString text =
        QStringLiteral("Entries: %1 (the most recent %2 are kept).")
            .arg(QLocale().toString(log_.rowCount()), QLocale().toString(MidiLog::kMaxEntries));
    if (log_.Dropped() > 0)
        text +=
            QStringLiteral(" Older entries dropped: %1.").arg(QLocale().toString(log_.Dropped()));
    kept_->setText(text);
}
