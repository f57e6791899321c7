#pragma once
// Questions to the user go through here so that tests can answer them.

#include <QMessageBox>
#include <QString>

class QWidget;

namespace MessageBox {

// A question with the given buttons; returns the button chosen (Escape gives the escape
// button Qt picks for them, such as Cancel or No).
QMessageBox::StandardButton Ask(QWidget* parent, const QString& title, const QString& text,
                                QMessageBox::StandardButtons buttons,
                                QMessageBox::StandardButton defaultButton);

// A yes/no question whose default answer is No.
bool AskYesNo(QWidget* parent, const QString& title, const QString& text);

// Tests: the next question is answered with this instead of showing a box, and its text is
// kept for LastQuestion().
void SetNextAnswer(QMessageBox::StandardButton button);
void SetNextAnswer(bool yes);
QString LastQuestion();

} // namespace MessageBox
