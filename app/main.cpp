// The editor's entry point. The patch set and the clipboard patch are program-wide objects
// constructed before main; the windows are created here and destroyed before they go.

#include "app/Application.h"
#include "app/MainForm.h"
#include "toolkit/HandlerGuard.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Quelm Patch Bay Editor"));
    QApplication::setDesktopFileName(QStringLiteral("quelm-editor"));
    int result = 0;
    try {
        CreateApplicationWindows();
        Form1->show();
        result = QApplication::exec();
    } catch (const std::exception& e) {
        ShowException(QString::fromUtf8(e.what()));
        result = 1;
    }
    DestroyApplicationWindows();
    return result;
}
