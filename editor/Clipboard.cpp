// Whole-patch commands: copy to and paste from the one-patch clipboard, cut, erase all.

#include "app/MainForm.h"

void TForm1::Copy1Click() {
    StoreTypedEdits();
    ClipboardPatch = CurrentPatch();
}

void TForm1::Paste1Click() {
    CurrentPatch() = ClipboardPatch;
    RefreshView();
}

void TForm1::Cut1Click() {
    CurrentPatch() = Patch();
    RefreshView();
}

void TForm1::Neweraseall1Click() {
    for (Patch& patch : Patches)
        patch = Patch();
    RefreshView();
}

void TForm1::RefreshView() {
    emit patchSetChanged();
    ShowCurrentPatch();
    Repaint();
}
