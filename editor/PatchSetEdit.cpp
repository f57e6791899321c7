/*
 * Undo steps for the patch set and the synth boxes, holding the values from before and after a
 * change. A patch step keeps just the patches that differ, writes them into the shared Patches and
 * then has the form follow. Both kinds use applied_ to skip a change already in place, since
 * QUndoStack calls redo() on push.
 */
#include "editor/PatchSetEdit.h"

#include "app/MainForm.h"

#include <algorithm>

bool SamePatch(const Patch& a, const Patch& b) {
    if (a == b)
        return true;
    // The order of connections does not count: outputs 3, 1 and 1, 3 both sort to 1, 3.
    auto byOutput = [](std::vector<RoutingConnection> connections) {
        std::sort(connections.begin(), connections.end(),
                  [](const RoutingConnection& x, const RoutingConnection& y) {
                      return x.outputIndex < y.outputIndex;
                  });
        return connections;
    };
    Patch x = a;
    Patch y = b;
    x.connections = byOutput(a.connections);
    y.connections = byOutput(b.connections);
    return x == y;
}

PatchSetEdit::PatchSetEdit(TForm1* form, const QString& text, const PatchSet& before,
                           const PatchSet& after, int shownPatch)
    : QUndoCommand(text), form_(form), shownPatch_(shownPatch) {
    for (int i = 0; i < kPatchCount; ++i) {
        const auto p = static_cast<size_t>(i);
        if (!SamePatch(before[p], after[p]))
            changed_.push_back({i, before[p], after[p]});
    }
}

void PatchSetEdit::setSetFile(const QString& before, const QString& after) {
    setFile_ = std::make_pair(before, after);
}

// Lets StoreTypedEditsOrHold keep refused grid text over a step that leaves this patch's chain
// alone; a patch not in changed_ gives false.
bool PatchSetEdit::changesChainOf(int patchIndex) const {
    for (const ChangedPatch& c : changed_)
        if (c.index == patchIndex &&
            (c.before.chainPatch != c.after.chainPatch || c.before.chainChan != c.after.chainChan ||
             c.before.chainOutput != c.after.chainOutput))
            return true;
    return false;
}

void PatchSetEdit::undo() {
    apply(false);
}

void PatchSetEdit::redo() {
    if (applied_) // made before it was pushed
        return;
    apply(true);
}

void PatchSetEdit::apply(bool forward) {
    // Whole patches are replaced, so a change to one of them made outside the undo stack would be
    // lost here.
    for (const ChangedPatch& c : changed_)
        Patches[static_cast<size_t>(c.index)] = forward ? c.after : c.before;
    applied_ = forward;
    if (setFile_)
        form_->SetSetFile(forward ? setFile_->second : setFile_->first);
    // A change of one patch is shown on that patch; a change of many where it was made.
    form_->FollowChange(changed_.size() == 1 ? changed_.front().index : shownPatch_);
}

SynthBoxesEdit::SynthBoxesEdit(TForm1* form, const QString& text, const SynthTexts& before,
                               const SynthTexts& after)
    : QUndoCommand(text), form_(form), before_(before), after_(after) {}

void SynthBoxesEdit::undo() {
    form_->SetSynthBoxTexts(before_);
    // Without this the next redo() would leave the old texts in the boxes.
    applied_ = false;
}

void SynthBoxesEdit::redo() {
    if (!applied_)
        form_->SetSynthBoxTexts(after_);
    applied_ = true;
}
