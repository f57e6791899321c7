/*
 * Gives a dialog its fixed frame and puts windows on screen without a modal loop. The showing
 * functions position a window only while it is hidden, then finish in ShowInFront, so one that is
 * already open stays where the user moved it. PlaceInside does the clamping for two of them as
 * plain rectangle arithmetic.
 */
#include "toolkit/DialogWindow.h"

#include "toolkit/Typeface.h"

#include <QDialog>
#include <QGuiApplication>
#include <QScreen>

void SetUpDialogWindow(QDialog* dialog, const char* name, const QString& caption, QSize size,
                       int fontPixels) {
    dialog->setObjectName(QString::fromLatin1(name));
    dialog->setWindowTitle(caption);
    // setWindowFlags replaces the whole set and hides a visible widget, so this belongs before the
    // first show.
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

void ShowAtInFront(QWidget* window, QPoint designed) {
    if (!window->isVisible()) {
        // The frame's size includes the title bar and border, which the platform window
        // knows once it exists.
        window->winId();
        // Null when the point lies on no screen, such as a place on a monitor since unplugged; the
        // primary screen then stands in.
        const QScreen* screen = QGuiApplication::screenAt(designed);
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        const QRect frame(designed, window->frameGeometry().size());
        window->move(screen ? PlaceInside(frame, screen->availableGeometry()) : designed);
    }
    ShowInFront(window);
}

void ShowOverInFront(QWidget* window, const QWidget* about) {
    if (!window->isVisible()) {
        window->winId(); // the frame's size, as in ShowAtInFront
        // Only the size matters here, as moveCenter below sets the position.
        QRect frame(QPoint(), window->frameGeometry().size());
        const QRect over = about->window()->frameGeometry();
        frame.moveCenter(over.center());
        const QScreen* screen = QGuiApplication::screenAt(over.center());
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        window->move(screen ? PlaceInside(frame, screen->availableGeometry()) : frame.topLeft());
    }
    ShowInFront(window);
}

QPoint PlaceInside(const QRect& frame, const QRect& available) {
    QRect placed = frame;
    if (placed.right() > available.right())
        placed.moveRight(available.right());
    if (placed.bottom() > available.bottom())
        placed.moveBottom(available.bottom());
    // Left and top are corrected last so that they win for an oversized frame: with x from 0 to 99
    // available, a frame 120 wide at 10 is first moved to -20, then back to 0.
    if (placed.left() < available.left())
        placed.moveLeft(available.left());
    if (placed.top() < available.top())
        placed.moveTop(available.top());
    return placed.topLeft();
}
