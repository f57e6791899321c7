#include "toolkit/HandlerGuard.h"

#include "toolkit/MessageBox.h"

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
    // Over the window the user was working in; at start-up, before any window was
    // activated, over the main window.
    QMessageBox::critical(MessageBox::OwnerFor(nullptr), QStringLiteral("Quelm Patch Bay Editor"),
                          message);
}

void SetExceptionRecorder(std::function<void(const QString&)> recorder) {
    Recorder() = std::move(recorder);
}
