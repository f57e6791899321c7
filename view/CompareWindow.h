#pragma once
// The "Compare" window: this patch set beside another (a file, the patch bay's own dump, or
// a set sent before), patch by patch. The list says which of the 50 patches are the same and
// which differ; for the patch chosen in it, each difference side by side. Selected patches,
// or all that differ, can be taken from the other side into the set, as one undo step.

#include "files/PatchComparison.h"
#include "files/SysExImage.h"

#include <QDialog>

#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QTableWidget;
class QTreeWidget;
class TForm1;

class CompareWindow : public QDialog {
    Q_OBJECT
  public:
    explicit CompareWindow(TForm1* mainWindow);

    // Compares the set in the main window, as it changes, with other, named for the user
    // ("studio.syx", "the patch bay"). A note, when given, is shown under the summary.
    void CompareWith(const PatchSet& other, const QString& otherName, const QString& note = {});
    // Compares a set that stays as it is (what was sent) with other.
    void CompareFixed(const PatchSet& ours, const QString& ourName, const PatchSet& other,
                      const QString& otherName, const QString& note = {});
    // Compares the set with a dump of all 50 patches (a file's, a history entry's), named as
    // given; a dump whose checksum does not match, or that had more after it, is compared with
    // a note saying so. Raises a FileError for a dump of one patch.
    void CompareWithImage(const SysExImage& image, const QString& name);

    // What the window compares now; for the tests and the other windows.
    bool comparing() const { return theirs_.has_value(); }
    const SetDifferences& differences() const { return differences_; }

    // The buttons' commands. Compare with a file asks for its name; a history entry is chosen
    // in the History window; the patch bay's dump is waited for as Get All Patches waits for
    // it, into this window instead of the set.
    void ChooseFile();
    void ChooseHistoryEntry();
    void ChoosePatchBay();
    // Takes the patches selected in the list (or all that differ) from the other side.
    void TakeSelected();
    void TakeAllDiffering();

  private:
    // Where the list's current patch is after a refresh: where the user left it, or, for a
    // comparison with another set, at its first difference.
    enum class ListPlace { Kept, FirstDifference };
    void Refresh(ListPlace place = ListPlace::Kept);
    void ShowDetails();
    void Take(const std::vector<int>& patchIndexes);
    std::vector<int> SelectedPatches() const;
    const PatchSet& Ours() const;
    void UpdateButtons();

    TForm1* main_;
    std::optional<PatchSet> fixedOurs_;
    QString ourName_;
    std::optional<PatchSet> theirs_;
    QString theirName_;
    QString note_;
    SetDifferences differences_;

    QLabel* summary_;
    QLabel* noteLabel_;
    QTreeWidget* list_;
    QLabel* detailsLabel_;
    QTableWidget* details_;
    QPushButton* takeSelected_;
    QPushButton* takeAll_;
};
