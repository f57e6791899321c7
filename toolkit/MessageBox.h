#pragma once
// Questions to the user go through here so that tests can answer them.

#include <QMessageBox>
#include <QString>

#include <functional>
#include <utility>
#include <vector>

class QWidget;

namespace MessageBox {

// The window a box belongs to: the given one's window, or else the active window, or else
// the application's main window. Before the box is shown over it, that window is given
// time to appear on screen, so the box is placed over where it really is.
QWidget* OwnerFor(QWidget* window);

// A question with the given buttons; returns the button chosen (Escape gives the escape
// button Qt picks for them, such as Cancel or No). Buttons named in captions show that
// caption instead of their standard one ("&Send" on Yes).
QMessageBox::StandardButton
Ask(QWidget* parent, const QString& title, const QString& text,
    QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton,
    const std::vector<std::pair<QMessageBox::StandardButton, QString>>& captions = {});

// A yes/no question whose default answer is No.
bool AskYesNo(QWidget* parent, const QString& title, const QString& text);

// Tells the user something that needs no answer, in an information box.
void Tell(QWidget* parent, const QString& title, const QString& text);

// Tests: the next question is answered with this instead of showing a box, and its text is
// kept for LastQuestion(); QuestionCount() counts the questions asked.
void SetNextAnswer(QMessageBox::StandardButton button);
void SetNextAnswer(bool yes);
QString LastQuestion();
int QuestionCount();
// Tests: what Tell would show goes to the recorder instead; an empty function restores
// the box.
void SetToldRecorder(std::function<void(const QString&)> recorder);

} // namespace MessageBox
