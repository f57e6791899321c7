#include "toolkit/HandlerGuard.h"

#include <QApplication>
#include <QMessageBox>

namespace {
std::function<void(const QString&)>& Recorder() {
    static std::function<void(const QString&)> recorder;
    return recorder;
}
} // namespace

void ShowException(const QString& message) {
    if (Recorder()) {
        Recorder()(message);
        return;
    }
    QMessageBox::critical(QApplication::activeWindow(), QStringLiteral("Quelm Patch Bay Editor"),
                          message);
}

void SetExceptionRecorder(std::function<void(const QString&)> recorder) {
    Recorder() = std::move(recorder);
}
