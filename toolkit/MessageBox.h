#pragma once
// Questions to the user go through here so that tests can answer them.

#include <QString>

class QWidget;

namespace MessageBox {

// A yes/no question whose default answer is No.
bool AskYesNo(QWidget* parent, const QString& title, const QString& text);

// Tests: the next question is answered with this instead of showing a box, and its text is
// kept for lastQuestion().
void SetNextAnswer(bool yes);
QString LastQuestion();

} // namespace MessageBox
