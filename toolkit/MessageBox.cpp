/*
 * Puts questions and notices in modal boxes over a suitable window, or lets a test stand in for
 * the user. Ask notes the question, then either uses up a prepared answer or runs a box, and
 * AskYesNo goes through it. Tell hands its text to a recorder for as long as one is set. OwnerFor
 * may run an event loop while it waits for the window, so other handlers can run before a box
 * appears.
 */
#include "toolkit/MessageBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QMainWindow>
#include <QTimer>
#include <QWindow>

#include <optional>

namespace {
std::optional<QMessageBox::StandardButton> nextAnswer;
QString lastQuestion;
int questionCount = 0;
std::function<void(const QString&)> toldRecorder;

// Waits until the window is on screen, once it is meant to be: a window asked to show is
// mapped a moment later, and only then does the window manager say where it put it.
void WaitUntilOnScreen(QWidget* window) {
    QWindow* handle = window ? window->windowHandle() : nullptr;
    // Without a native window, or while hidden, no expose is coming, so waiting would only use up
    // the time limit.
    if (!handle || !window->isVisible() || handle->isExposed())
        return;
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    QTimer poll; // Expose reaches the window itself, not a signal
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (handle->isExposed())
            loop.quit();
    });
    // A window that stays unexposed, for instance because it is minimised, delays the box by five
    // seconds at most.
    limit.start(5000);
    poll.start(10);
    loop.exec();
    // The window's place comes with its mapping; let the events that carry it arrive.
    QCoreApplication::processEvents();
}

} // namespace

QWidget* MessageBox::OwnerFor(QWidget* window) {
    QWidget* owner = window ? window->window() : QApplication::activeWindow();
    // No window is active at start-up or while another program has the focus. If no main window is
    // visible either, the owner stays null and the box has no parent.
    if (!owner)
        for (QWidget* top : QApplication::topLevelWidgets())
            if (qobject_cast<QMainWindow*>(top) && top->isVisible()) {
                owner = top;
                break;
            }
    WaitUntilOnScreen(owner);
    return owner;
}

QMessageBox::StandardButton
MessageBox::Ask(QWidget* parent, const QString& title, const QString& text,
                QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton,
                const std::vector<std::pair<QMessageBox::StandardButton, QString>>& captions) {
    // Noted before the answer is looked up, so questions shown in a real box count too.
    lastQuestion = text;
    ++questionCount;
    if (nextAnswer) {
        const QMessageBox::StandardButton answer = *nextAnswer;
        // One answer serves one question; the next call shows a box unless another is set.
        nextAnswer.reset();
        return answer;
    }
    if (captions.empty())
        return QMessageBox::question(OwnerFor(parent), title, text, buttons, defaultButton);
    // The static question() gives no access to its buttons, so changed captions need a box built
    // here.
    QMessageBox box(QMessageBox::Question, title, text, buttons, OwnerFor(parent));
    box.setDefaultButton(defaultButton);
    // button() gives null for a button not among those requested, and its caption is then ignored.
    for (const auto& [button, caption] : captions)
        if (QAbstractButton* shown = box.button(button))
            shown->setText(caption);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

bool MessageBox::AskYesNo(QWidget* parent, const QString& title, const QString& text) {
    return Ask(parent, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
           QMessageBox::Yes;
}

void MessageBox::SetNextAnswer(QMessageBox::StandardButton button) {
    nextAnswer = button;
}

void MessageBox::SetNextAnswer(bool yes) {
    nextAnswer = yes ? QMessageBox::Yes : QMessageBox::No;
}

QString MessageBox::LastQuestion() {
    return lastQuestion;
}

int MessageBox::QuestionCount() {
    return questionCount;
}

void MessageBox::Tell(QWidget* parent, const QString& title, const QString& text) {
    if (toldRecorder) {
        toldRecorder(text);
        return;
    }
    QMessageBox::information(OwnerFor(parent), title, text);
}

void MessageBox::SetToldRecorder(std::function<void(const QString&)> recorder) {
    toldRecorder = std::move(recorder);
}
