// Runs the editor's own entry point in a child process whose file-size limit is below the
// size of a patch-set image, and saves all patches over an existing file from inside its
// message loop, as the user would. The editor must survive, report "File too large" in its
// error box and leave the old file as it was. The entry point is built into this test under
// another name, so the start-up code under test is exactly the editor's.

#include "app/MainForm.h"
#include "toolkit/FileDialog.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWindow>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int QuelmEditorMain(int argc, char* argv[]);

namespace {

std::string folder;
const std::string kOldContent = "the previous patch set";

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void Note(const std::string& line) {
    std::ofstream(folder + "/report", std::ios::app) << line << '\n';
}

// Runs in the child once the editor's application object exists: the first turn of the
// message loop saves, and every message box that opens meanwhile is noted and closed.
void DriveTheEditor() {
    if (folder.empty())
        return;
    auto* boxes = new QTimer(qApp);
    QObject::connect(boxes, &QTimer::timeout, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            Note("box: " + box->text().toStdString());
            Note("box title: [" + box->windowHandle()->title().toStdString() + "]");
            // The question before kept.syx is replaced is answered Yes.
            if (QAbstractButton* yes = box->button(QMessageBox::Yes))
                yes->click();
            else
                box->done(QMessageBox::Ok);
        }
    });
    boxes->start(20);
    QTimer::singleShot(0, qApp, [] {
        auto* save = Form1->findChild<QAction*>(QStringLiteral("Save1"));
        if (!save)
            std::_Exit(4);
        // Without a display name of its own, Qt reports the application's name here; with
        // one, the X platform appends it to every window title.
        if (QGuiApplication::applicationDisplayName() != QCoreApplication::applicationName())
            Note("display name: " + QGuiApplication::applicationDisplayName().toStdString());
        FileDialog::SetNextFileName(QString::fromStdString(folder + "/kept.syx"));
        save->trigger();
        Note("save returned");
        QCoreApplication::exit(0);
    });
    QTimer::singleShot(20000, qApp, [] { std::_Exit(3); });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(DriveTheEditor)

int main() {
    char name[] = "/tmp/quelm-start-up-XXXXXX";
    if (!mkdtemp(name))
        return 2;
    folder = name;
    std::ofstream(folder + "/kept.syx", std::ios::binary) << kOldContent;

    const pid_t child = fork();
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_DFL); // as a shell leaves it
        struct rlimit limit {};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 1000;
        setrlimit(RLIMIT_FSIZE, &limit);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        char program[] = "quelm-editor";
        char* args[] = {program, nullptr};
        std::_Exit(QuelmEditorMain(1, args));
    }
    int status = 0;
    waitpid(child, &status, 0);

    const std::string report = Slurp(folder + "/report");
    const std::string kept = Slurp(folder + "/kept.syx");
    std::system(("rm -rf '" + folder + "'").c_str());

    int failures = 0;
    auto check = [&failures](bool ok, const char* what) {
        std::printf("%s: %s\n", ok ? "PASS" : "FAIL", what);
        failures += ok ? 0 : 1;
    };
    check(WIFEXITED(status) && WEXITSTATUS(status) == 0,
          "the editor survives a save beyond its file-size limit");
    if (WIFSIGNALED(status))
        std::printf("  the editor was ended by signal %d\n", WTERMSIG(status));
    check(report.find("File too large") != std::string::npos,
          "the error box says \"File too large\"");
    check(report.find("save returned") != std::string::npos, "the save command returned");
    check(kept == kOldContent, "the old file is left as it was");
    check(report.find("box: kept.syx already exists. Replace it?") != std::string::npos,
          "the save asks before it replaces the file");
    check(report.find("display name:") == std::string::npos,
          "no display name is appended to the window titles");
    check(report.find("box title: [Quelm Patch Bay Editor]\n") != std::string::npos,
          "the error box has the editor's name as its caption");
    std::printf("report:\n%s", report.c_str());
    return failures == 0 ? 0 : 1;
}
