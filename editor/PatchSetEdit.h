#pragma once
// One undoable change to the patch set: the patches it changed, each before and after, and
// the patch the window showed when it was made. Undo and redo write those patches back and
// show the change in the main window.

#include "files/SynthDefinition.h"
#include "model/PatchSet.h"

#include <QString>
#include <QUndoCommand>

#include <optional>
#include <vector>

class TForm1;

// The same patch as the user and the device see it: the order in which the connections
// were made is not part of it.
bool SamePatch(const Patch& a, const Patch& b);

class PatchSetEdit : public QUndoCommand {
  public:
    // Takes the patches that differ between before and after. The change is already made:
    // the first redo, which QUndoStack::push runs, changes nothing.
    PatchSetEdit(TForm1* form, const QString& text, const PatchSet& before, const PatchSet& after,
                 int shownPatch);

    // True when before and after are the same set: such an edit is not kept.
    bool changesNothing() const { return changed_.empty() && !setFile_; }
    // The set's file before and after the change (opening or erasing the whole set).
    void setSetFile(const QString& before, const QString& after);

    // Whether undoing or redoing it changes the patch-chain entries of that patch.
    bool changesChainOf(int patchIndex) const;

    void undo() override;
    void redo() override;

  private:
    struct ChangedPatch {
        int index;
        Patch before;
        Patch after;
    };
    void apply(bool forward);

    TForm1* form_;
    std::vector<ChangedPatch> changed_;
    int shownPatch_;
    std::optional<std::pair<QString, QString>> setFile_;
    bool applied_ = true;
};

// Opening a synth definition file: the texts of the synth-name and channel boxes.
class SynthBoxesEdit : public QUndoCommand {
  public:
    SynthBoxesEdit(TForm1* form, const QString& text, const SynthTexts& before,
                   const SynthTexts& after);

    void undo() override;
    void redo() override;

  private:
    TForm1* form_;
    SynthTexts before_;
    SynthTexts after_;
    bool applied_ = true;
};
