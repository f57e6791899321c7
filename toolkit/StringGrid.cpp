#include "toolkit/StringGrid.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>

StringGrid::StringGrid(int columns, int rows, QWidget* parent)
    : QTableWidget(rows, columns, parent) {
    horizontalHeader()->hide();
    verticalHeader()->hide();
    setTabKeyNavigation(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::AllEditTriggers);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    clearCells();
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if (contains(old) && !contains(now))
            emit exited();
    });
}

QString StringGrid::cell(int column, int row) const {
    const QTableWidgetItem* it = item(row, column);
    return it ? it->text() : QString();
}

void StringGrid::setCell(int column, int row, const QString& text) {
    closeOpenEditor(false);
    if (QTableWidgetItem* it = item(row, column))
        it->setText(text);
    else
        setItem(row, column, new QTableWidgetItem(text));
}

void StringGrid::clearCells() {
    for (int row = 0; row < rowCount(); ++row)
        for (int column = 0; column < columnCount(); ++column)
            setCell(column, row, QString());
}

void StringGrid::commitPendingEdit() {
    closeOpenEditor(true);
}

bool StringGrid::hasFocusWithin() const {
    return contains(QApplication::focusWidget());
}

void StringGrid::closeOpenEditor(bool commit) {
    if (state() != QAbstractItemView::EditingState)
        return;
    for (QLineEdit* editor : viewport()->findChildren<QLineEdit*>()) {
        if (!editor->isVisible())
            continue;
        if (commit)
            commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

bool StringGrid::contains(const QWidget* widget) const {
    return widget && (widget == this || isAncestorOf(widget));
}
