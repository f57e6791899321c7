#include "app/Application.h"

#include "app/Artwork.h"
#include "app/MainForm.h"
#include "app/Sorry.h"
#include "app/quelmabout.h"
#include "processor/ProcFormCode.h"

#include <QApplication>
#include <QFont>

namespace {

// The Windows faces the windows ask for resolve to installed look-alikes.
void InstallFontSubstitutions() {
    const QStringList sans = {QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                              QStringLiteral("DejaVu Sans")};
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"), sans);
    QFont::insertSubstitutions(QStringLiteral("Arial"), sans);
    QFont::insertSubstitutions(QStringLiteral("Arial Black"), sans);
    QFont::insertSubstitutions(QStringLiteral("Times New Roman"),
                               {QStringLiteral("Liberation Serif"), QStringLiteral("Tinos"),
                                QStringLiteral("DejaVu Serif")});
    QFont::insertSubstitutions(QStringLiteral("Courier New"),
                               {QStringLiteral("Liberation Mono"), QStringLiteral("Cousine"),
                                QStringLiteral("DejaVu Sans Mono")});
}

// Menus, message boxes and the file dialog use the windows' face too. (Every line edit also
// lays out its empty text in the application font while it is being built, so a face used
// nowhere else would be loaded for that alone.)
void UseWindowFaceThroughout() {
    QFont face = QApplication::font();
    face.setFamily(QStringLiteral("MS Sans Serif"));
    QApplication::setFont(face);
}

} // namespace

void CreateApplicationWindows() {
    InstallFontSubstitutions();
    UseWindowFaceThroughout();
    QApplication::setWindowIcon(Artwork::ProgramIcon());
    Form1 = new TForm1();
    ProcForm = new TProcForm();
    AboutBox = new TAboutBox();
    SorryForm = new TSorryForm();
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
