// Development tool: renders the editor's windows to PNG files (offscreen) with the demo set
// (docs/demo) open, so their look can be checked and shown in the README and the AppStream
// screenshots: the main window, the processor editor, the patch list, the first page of the
// patch sheet, the History window and the Compare window, and the empty main window, About box
// and notice. The history it opens and shows is a scratch database of its own, never the
// user's.
//   window-pictures OUTPUT_FOLDER [DEMO_FOLDER]      (by default the repository's docs/demo)
// The patch sheet's page is drawn from its PDF by pdftoppm (poppler-utils).

#include "app/Application.h"
#include "app/ClientArea.h"
#include "app/MainForm.h"
#include "app/Sorry.h"
#include "app/quelmabout.h"
#include "files/SysExImage.h"
#include "history/HistoryWindow.h"
#include "history/PatchHistory.h"
#include "model/PatchSet.h"
#include "processor/ProcFormCode.h"
#include "view/CompareWindow.h"
#include "view/PatchListWindow.h"
#include "view/PatchSheet.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <cstdio>
#include <utility>
#include <vector>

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

QByteArray DumpOf(const PatchSet& set) {
    const Bytes image = BuildAllPatchesImage(set);
    return QByteArray(reinterpret_cast<const char*>(image.data()), qsizetype(image.size()));
}

// Six weeks of a studio's history with the demo set: received from the patch bay, worked on,
// saved, sent before gigs, labelled. Recorded through the history itself, then dated as the
// weeks went (the history dates an entry when it is recorded), so the picture is the same
// whenever it is made.
void FillHistory(PatchHistory& history, const QString& database) {
    const QString folder = QStringLiteral("/home/sam/Music/patch bay/");
    const QString bay = QStringLiteral("ALSA: USB MIDI Interface MIDI 1");
    PatchSet set = Patches;
    const auto rename = [&](size_t patch, const char* name) { set[patch].patchName = name; };
    // When each entry passed (local time) and its label, in the order they are recorded.
    std::vector<std::pair<const char*, const char*>> dates;
    const auto step = [&](Passage passage, const char* file, const char* when,
                          const char* label = "") {
        if (*file)
            history.Record(passage, DumpOf(set), folder + QLatin1String(file), QLatin1String(file));
        else
            history.Record(passage, DumpOf(set), bay);
        dates.emplace_back(when, label);
    };
    step(Passage::Received, "", "2026-02-01 16:02:11", "As the patch bay came");
    step(Passage::Saved, "studio.syx", "2026-02-01 16:05:40");
    rename(22, "TOUR OPEN");
    step(Passage::Saved, "studio.syx", "2026-02-08 11:31:02");
    step(Passage::Sent, "", "2026-02-08 11:31:37");
    step(Passage::Opened, "studio.syx", "2026-02-15 19:12:54");
    rename(23, "TOUR CLOSE");
    step(Passage::Saved, "tour.syx", "2026-02-15 19:40:18", "Tour, first draft");
    step(Passage::Sent, "", "2026-02-15 19:41:02");
    step(Passage::Received, "", "2026-02-22 10:03:47");
    rename(24, "ACOUSTIC");
    step(Passage::Saved, "tour.syx", "2026-03-01 14:22:09");
    rename(25, "RAIN SONG");
    step(Passage::Saved, "gig-12-march.syx", "2026-03-10 21:15:33");
    step(Passage::Sent, "", "2026-03-12 17:48:20", "Gig 12 March");
    step(Passage::Received, "", "2026-03-13 09:30:05");
    step(Passage::Opened, "studio.syx", "2026-03-14 10:12:44");
    history.Flush();

    // The entries are numbered from 1 in the order they were recorded.
    QSqlDatabase db =
        QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("pictures"));
    db.setDatabaseName(database);
    if (db.open()) {
        QSqlQuery date(db);
        date.prepare(QStringLiteral("UPDATE passage SET at = ?, label = ? WHERE id = ?"));
        for (size_t i = 0; i < dates.size(); ++i) {
            date.bindValue(0, QDateTime::fromString(QLatin1String(dates[i].first),
                                                    QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                  .toMSecsSinceEpoch());
            date.bindValue(1, QLatin1String(dates[i].second));
            date.bindValue(2, qint64(i + 1));
            date.exec();
        }
        db.close();
    }
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("pictures"));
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
    // What the pictures open and save is kept in a history of their own.
    QTemporaryDir scratch;
    const QString database = scratch.filePath(QStringLiteral("history.sqlite"));
    PatchHistory::UseDatabase(database);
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

    // The history as weeks of work with the demo set leave it, in a database of its own
    // (the one above holds what was just opened).
    PatchHistory::UseDatabase(scratch.filePath(QStringLiteral("weeks.sqlite")));
    FillHistory(*PatchHistory::Instance(), scratch.filePath(QStringLiteral("weeks.sqlite")));
    Form1->History1Click();
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* history = qobject_cast<HistoryWindow*>(window)) {
            // Its size on a screen of 1280x1024; the offscreen screen is smaller.
            history->resize(980, 520);
            history->grab().save(out.filePath(QStringLiteral("history.png")));
            history->close();
        }
    }

    // The set beside the one sent before a gig: two patches named since, and the processors of
    // the patch the main window shows set otherwise then.
    PatchSet gig = Patches;
    gig[22].patchName = "TOUR OPEN";
    gig[23].patchName = "TOUR CLOSE";
    gig[kMainWindowPatch].procA.setCompanderOn(1);
    gig[kMainWindowPatch].procB.setTranspose(5);
    Form1->CompareWithImage(ReadSysExImage(BuildAllPatchesImage(gig)),
                            QStringLiteral("gig-12-march.syx"));
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* compare = qobject_cast<CompareWindow*>(window)) {
            auto* list = compare->findChild<QTreeWidget*>(QStringLiteral("CompareList"));
            list->setCurrentItem(list->topLevelItem(kMainWindowPatch));
            compare->grab().save(out.filePath(QStringLiteral("compare.png")));
            compare->close();
        }
    }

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
