#include "toolkit/MessageBox.h"

#include <QMessageBox>

#include <optional>

namespace {
std::optional<bool> nextAnswer;
QString lastQuestion;
} // namespace

bool MessageBox::AskYesNo(QWidget* parent, const QString& title, const QString& text) {
    lastQuestion = text;
    if (nextAnswer) {
        const bool answer = *nextAnswer;
        nextAnswer.reset();
        return answer;
    }
    return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

void MessageBox::SetNextAnswer(bool yes) {
    nextAnswer = yes;
}

QString MessageBox::LastQuestion() {
    return lastQuestion;
}
