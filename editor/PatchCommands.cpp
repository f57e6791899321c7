// Whole-patch commands: copy to and paste from the one-patch clipboard, cut, erase all.
// What the user typed was stored before they run (RunCommand), so an undo of the command
// brings it back too.

#include "app/MainForm.h"

void TForm1::Copy1Click() {
    ClipboardPatch = CurrentPatch();
}

void TForm1::Paste1Click() {
    ChangePatchSet(QStringLiteral("Paste Patch"), [this] { CurrentPatch() = ClipboardPatch; });
    RefreshView();
}

void TForm1::Cut1Click() {
    ChangePatchSet(QStringLiteral("Cut Patch"), [this] { CurrentPatch() = Patch(); });
    RefreshView();
}

void TForm1::Neweraseall1Click() {
    ChangePatchSet(
        QStringLiteral("New (erase all)"),
        [] {
            for (Patch& patch : Patches)
                patch = Patch();
        },
        QString());
    RefreshView();
}

void TForm1::RefreshView() {
    ShowCurrentPatch();
    Repaint();
}
