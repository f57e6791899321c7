#include "toolkit/DialogWindow.h"

#include "toolkit/Typeface.h"

#include <QDialog>
#include <QGuiApplication>
#include <QScreen>

void SetUpDialogWindow(QDialog* dialog, const char* name, const QString& caption, QSize size,
                       int fontPixels) {
    dialog->setObjectName(QString::fromLatin1(name));
    dialog->setWindowTitle(caption);
    dialog->setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint);
    dialog->setAttribute(Qt::WA_QuitOnClose, false);
    dialog->setFont(Typeface(QStringLiteral("MS Sans Serif"), fontPixels));
    dialog->setFixedSize(size);
}

void ShowCentredInFront(QWidget* window) {
    if (!window->isVisible()) {
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect frame = window->frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            window->move(frame.topLeft());
        }
    }
    ShowInFront(window);
}

void ShowInFront(QWidget* window) {
    window->show();
    window->raise();
    window->activateWindow();
}
