#pragma once
// The History window: every patch set the editor opened, saved, received or sent, newest
// first, shown by kind and searched by patch name. An entry opens as the current set (one undo
// step), is compared with the set, is exported as a .syx file, gets a label of the user's, or
// is deleted.

#include "history/PatchHistory.h"

#include <QDialog>
#include <QTimer>

#include <optional>

class HistoryModel;
struct SysExImage;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class TForm1;

class HistoryWindow : public QDialog {
    Q_OBJECT
  public:
    HistoryWindow(TForm1* mainWindow, PatchHistory* history);

    // Reads the entries afresh, keeping the selected one selected: the newest at once, the
    // rest of a long history on the history's thread, shown when they come.
    void Reload();

    // How many of the newest entries show before the rest is read.
    static constexpr int kFirstEntries = 250;

  protected:
    // Return and Enter act on the control that has the focus, never on a default button:
    // the table opens the entry it is on, a label being typed is only stored.
    void keyPressEvent(QKeyEvent* event) override;

  private:
    // What was recorded meanwhile shows once the events waiting now are handled, one reload
    // for many records; while a label is typed, once the typing ends.
    void ReloadSoon();
    // Whether a label is being typed in the list.
    bool TypingLabel() const;
    // Shows the entries of the kind and patch name chosen, the selected one still selected;
    // entries given replace those read before.
    void ShowChosen(std::optional<std::vector<HistoryEntry>> entries = std::nullopt);
    void SelectionChanged();
    std::optional<HistoryEntry> Selected() const;
    // The selected entry's bytes; raises an error when they are gone.
    QByteArray SelectedBytes(const HistoryEntry& entry) const;
    // The selected entry's dump; raises an error when it is gone or cannot be read.
    SysExImage SelectedImage(const HistoryEntry& entry) const;
    void OpenSelected();
    void CompareSelected();
    void ExportSelected();
    void EditLabel();
    void DeleteSelected();

    TForm1* mainWindow_;
    PatchHistory* history_;
    HistoryModel* model_;
    QComboBox* kind_;
    QLineEdit* search_;
    QTableView* table_;
    QLabel* count_;
    QPushButton* open_;
    QPushButton* compare_;
    QPushButton* export_;
    QPushButton* label_;
    QPushButton* delete_;
    QTimer reloadSoon_;
    bool reloadWhenTyped_ = false;
    // Counts the reloads, so that the rest read for an earlier one is not shown.
    quint64 reloads_ = 0;
    bool readingRest_ = false;
    // The entry to select once it is shown (the one after a deleted entry, say).
    std::optional<qint64> selectWhenShown_;
};
