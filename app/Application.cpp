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

} // namespace

void CreateApplicationWindows() {
    InstallFontSubstitutions();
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
