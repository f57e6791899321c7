#include "app/Application.h"

#include "app/Artwork.h"
#include "app/FileDrop.h"
#include "app/MainForm.h"
#include "app/Sorry.h"
#include "app/quelmabout.h"
#include "processor/ProcFormCode.h"
#include "toolkit/ClassicLook.h"
#include "toolkit/Typeface.h"

#include <QApplication>
#include <QToolTip>

namespace {

// Menus, message boxes and the file dialog use the main window's face too. (Every line edit
// also lays out its empty text in the application font while it is being built, so a face
// used nowhere else would be loaded for that alone.)
void UseWindowFaceThroughout() {
    QApplication::setFont(Typeface(QStringLiteral("MS Sans Serif"), 13));
}

// The windows keep their silver look under any desktop theme, light or dark; menus, message
// boxes, dialogs and tooltips take the same palette, so no text is left with a theme's
// colour on our background or ours on the theme's.
void UseClassicLookThroughout() {
    QApplication::setPalette(ClassicLook::Palette());
    QToolTip::setPalette(ClassicLook::Palette());
}

} // namespace

void CreateApplicationWindows() {
    InstallTypefaceSubstitutes();
    UseWindowFaceThroughout();
    UseClassicLookThroughout();
    QApplication::setWindowIcon(Artwork::ProgramIcon());
    Form1 = new TForm1();
    AcceptFileDrops(Form1);
    ProcForm = new TProcForm();
    AboutBox = new TAboutBox();
    // The notice answers the main window's commands: it belongs to that window and shows
    // over it.
    SorryForm = new TSorryForm(Form1);
}

void DestroyApplicationWindows() {
    delete SorryForm;
    SorryForm = nullptr;
    delete AboutBox;
    AboutBox = nullptr;
    delete ProcForm;
    ProcForm = nullptr;
    delete Form1;
    Form1 = nullptr;
}
