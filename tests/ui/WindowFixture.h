#pragma once
// What every window test needs: the four windows created fresh on an empty patch set, the
// main window shown and active, and the error box replaced by a recorder.

#include "FakeMidiTransport.h"
#include "app/MainForm.h"
#include "toolkit/StringGrid.h"

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QStringList>

#include <vector>

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;
class QWidget;
class RadioGroup;

namespace Fixture {

// Empties the patch set and the clipboard, creates the windows and shows the main window.
// The editor's settings live in a folder of the test's own, never the user's, and are
// emptied unless kept, as for a later run of the editor.
void StartEditor(bool keepSettings = false);
void StopEditor();

// Messages that would have been shown in the error box since StartEditor.
QStringList& Errors();
// Messages that would have been shown in an information box since StartEditor.
QStringList& Told();

// Finds a control of a window by its name; fails the test when there is none.
template <typename T> T* Control(QWidget* window, const char* name) {
    T* control = window->findChild<T*>(QString::fromLatin1(name));
    if (!control)
        qFatal("no control named %s", name);
    return control;
}

// The top-level window of that name while it is shown, or null.
template <typename T = QDialog> T* Shown(const char* name) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(name) && w->isVisible())
            return qobject_cast<T*>(w);
    return nullptr;
}

// Chooses the port labelled so in the open MIDI Ports dialog's list and confirms; false when
// the dialog is not open, the port not listed, or the dialog stays open.
bool Choose(const char* list, const QString& label);

// The main window's controls, found by their names as a user finds them by sight.
StringGrid* Grid(int number);   // PatchChain1..PatchChain8
QLineEdit* NameBox();           // SongName
QLabel* PatchNumber();          // SongNumber
QScrollBar* PatchScrollBar();   // ScrollBar1
RadioGroup* PatchChangeGroup(); // RadioGroup1
QPushButton* EditProcButtonA();
QPushButton* EditProcButtonB();
// The synth and channel boxes in port order: element i belongs to port number i+1.
std::vector<QLineEdit*> SynthInBoxes();  // SynthIn1..SynthIn9
std::vector<QLineEdit*> ChanInBoxes();   // ChanIn1..ChanIn9
std::vector<QLineEdit*> SynthOutBoxes(); // SynthOut1..SynthOut10
std::vector<QLineEdit*> ChanOutBoxes();  // ChanOut1..ChanOut10
// A menu command of the main window by its name, such as "Open1" or "SendThisPatch1".
QAction* Command(const char* name);
// Types into one cell as the user would: select it, open its editor, type.
void TypeIntoCell(StringGrid* grid, int column, int row, const QString& text);
// Presses a key in the main window as the user would: the window hands it to the control
// that has the focus.
void PressKey(int key);
// Gives the main window the focus back after another window took it.
void ActivateMainWindow();
// The MIDI system the next MIDI command finds: an in-memory one, set up by the test. Until a
// test calls this, the editor finds no MIDI system at all, so no test touches real MIDI.
FakeMidiTransport* InstallFakeMidi();
// Writes a file whole, as another program would leave it; fails the test otherwise.
void WriteAll(const QString& path, const QByteArray& bytes);
// Makes the connection in the model directly, as loading a file would.
void Connect(Patch& patch, int input, int output);

// What the widget's part of its window holds on screen now: the window's backing store,
// once every paint already asked for has run. Unlike grab(), which paints the widget afresh
// from its state, this sees what earlier partial repaints left behind.
QImage OnScreen(QWidget* widget);
// The widget painted afresh from its state, in the same pixel format as OnScreen.
QImage FreshRender(QWidget* widget);

} // namespace Fixture
