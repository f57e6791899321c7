#include "toolkit/MessageBox.h"

#include <optional>

namespace {
std::optional<QMessageBox::StandardButton> nextAnswer;
QString lastQuestion;
} // namespace

QMessageBox::StandardButton MessageBox::Ask(QWidget* parent, const QString& title,
                                            const QString& text,
                                            QMessageBox::StandardButtons buttons,
                                            QMessageBox::StandardButton defaultButton) {
    lastQuestion = text;
    if (nextAnswer) {
        const QMessageBox::StandardButton answer = *nextAnswer;
        nextAnswer.reset();
        return answer;
    }
    return QMessageBox::question(parent, title, text, buttons, defaultButton);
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
