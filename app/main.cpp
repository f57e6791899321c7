// The editor's entry point. The patch set and the clipboard patch are program-wide objects
// constructed before main; the windows are created here and destroyed before they go.

#include "app/Application.h"
#include "app/CommandLine.h"
#include "app/FileDrop.h"
#include "app/MainForm.h"
#include "toolkit/HandlerGuard.h"

#include <QApplication>

#include <csignal>

int main(int argc, char* argv[]) {
    // A save beyond the process's file-size limit must fail with "File too large" and keep
    // the old file; by default the kernel would end the editor and every unsaved edit.
    std::signal(SIGXFSZ, SIG_IGN);
    // --help, --version and a command line the editor cannot use are answered before any
    // window exists, so they work without a display.
    const CommandLine commandLine = ReadCommandLine(CommandLineArguments(argc, argv));
    if (const int status = AnswerCommandLine(commandLine); status >= 0)
        return status;

    QApplication application(argc, argv);
    // No application display name: the X platform would append it to every window title,
    // and each window's caption is already complete as it is.
    QApplication::setDesktopFileName(QStringLiteral("quelm-editor"));
    // Names the data folder (the history of patch sets) whatever the program file is called.
    QApplication::setApplicationName(QStringLiteral("quelm-editor"));
    int result = 0;
    try {
        CreateApplicationWindows();
        Form1->show();
        if (!commandLine.file.isEmpty())
            OpenFileWhenIdle(commandLine.file);
        result = QApplication::exec();
    } catch (const std::exception& e) {
        ShowException(QString::fromUtf8(e.what()));
        result = 1;
    }
    DestroyApplicationWindows();
    return result;
}
