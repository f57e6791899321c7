#pragma once
// Files handed to the editor by the desktop: named on the command line or dropped on the
// main window. Both open through File > Open's path once the event loop is free, so the
// messages and the checksum question appear over the main window.

#include <QString>

class QMimeData;
class TForm1;

// Opens the file in the main window as File > Open does, once control returns to the event
// loop; an error is shown in the standard error box.
void OpenFileWhenIdle(const QString& path);

// The one local .syx or .dat file a drag carries (in any case of its ending), or an empty
// string when it carries anything else or more than one file.
QString DroppedFile(const QMimeData* data);

// Lets the window and its edit boxes take such a file: the drag shows that it can be
// dropped, and the drop opens the file. Other drags reach the controls as before.
void AcceptFileDrops(TForm1* window);
