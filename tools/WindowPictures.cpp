// Development tool: renders the editor's windows to PNG files (offscreen) with the demo set
// (docs/demo) open, so their look can be checked and shown in the README and the AppStream
// screenshots: the main window, the processor editor, the patch list and the first page of
// the patch sheet, and the empty main window, About box and notice.
//   window-pictures OUTPUT_FOLDER [DEMO_FOLDER]      (by default the repository's docs/demo)
// The patch sheet's page is drawn from its PDF by pdftoppm (poppler-utils).

#include "app/Application.h"
#include "app/ClientArea.h"
#include "app/MainForm.h"
#include "app/Sorry.h"
#include "app/quelmabout.h"
#include "model/PatchSet.h"
#include "processor/ProcFormCode.h"
#include "view/PatchListWindow.h"
#include "view/PatchSheet.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// The patches the pictures show: the keyboard split at C3 in the main window, and the
// delayed lead's processor B in the processor editor.
constexpr int kMainWindowPatch = 20;
constexpr int kProcessorPatch = 4;

bool SheetPage(const QString& picture) {
    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("sheet.pdf"));
    QFile file(pdf);
    if (!folder.isValid() || !file.open(QIODevice::WriteOnly))
        return false;
    file.write(PatchSheet::Pdf(Patches, QPageSize(QPageSize::A4)));
    file.close();
    QString base = picture;
    base.chop(4); // pdftoppm adds ".png"
    return QProcess::execute(QStringLiteral("pdftoppm"),
                             {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("90"),
                              QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                              QStringLiteral("1"), QStringLiteral("-singlefile"), pdf, base}) == 0;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
    const QDir demo(argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(QUELM_DEMO_DIR));
    for (const char* name : {"studio.syx", "studio.dat"}) {
        if (!demo.exists(QLatin1String(name))) {
            std::fprintf(stderr, "window-pictures: no %s in %s\n", name,
                         qPrintable(demo.absolutePath()));
            return 1;
        }
    }
    CreateApplicationWindows();
    Form1->show();
    Form1->grab().save(out.filePath(QStringLiteral("main-window-empty.png")));

    Form1->OpenFile(demo.filePath(QStringLiteral("studio.dat")));
    Form1->OpenFile(demo.filePath(QStringLiteral("studio.syx")));
    Form1->GoToPatch(kMainWindowPatch);
    Form1->clientArea()->repaint();
    Form1->grab().save(out.filePath(QStringLiteral("main-window.png")));

    Form1->PatchList1Click();
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* list = qobject_cast<PatchListWindow*>(window)) {
            // Wide enough for the heading of the patch-chain column.
            list->resize(980, 560);
            list->grab().save(out.filePath(QStringLiteral("patch-list.png")));
            list->close();
        }
    }
    if (!SheetPage(out.filePath(QStringLiteral("patch-sheet.png"))))
        std::fprintf(stderr, "window-pictures: no patch sheet picture (is pdftoppm there?)\n");

    Form1->GoToPatch(kProcessorPatch);
    Form1->findChild<QPushButton*>(QStringLiteral("EditProcButtonB"))->click();
    ProcForm->grab().save(out.filePath(QStringLiteral("processor-editor.png")));
    ProcForm->LoadBlock(ProcessorBlock());
    ProcForm->grab().save(out.filePath(QStringLiteral("processor-editor-empty.png")));
    AboutBox->ShowAbout();
    AboutBox->grab().save(out.filePath(QStringLiteral("about.png")));
    SorryForm->ShowNotice();
    SorryForm->grab().save(out.filePath(QStringLiteral("notice.png")));
    DestroyApplicationWindows();
    return 0;
}
