#pragma once
// The 50 patches of a patch set as table rows: number, name, routing, patch-chain entries,
// and whether processors A and B are set. Reads the set it is given; Refresh() tells the
// views that any of it may have changed.

#include "model/PatchSet.h"

#include <QAbstractTableModel>

class PatchListModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    enum Column { Number, Name, Routing, ProcessorA, ProcessorB, Chain, ColumnCount };
    // The role sorting uses: numbers as numbers, texts as texts.
    static constexpr int SortRole = Qt::UserRole;

    explicit PatchListModel(const PatchSet& patches, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // Every row may have changed.
    void Refresh();

  private:
    const PatchSet& patches_;
};
