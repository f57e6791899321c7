#pragma once
// Before a dump of all patches replaces what the patch bay holds: what the history knows the
// patch bay held, and how much of it the send changes.

#include "files/SysExImage.h"

#include <QString>

class TForm1;

// When the history holds a dump of all patches received from source (the port the patch
// bay's dumps come from, as MidiPort::Label() names it), asks whether to send image over it,
// saying how many patches the send changes and when that dump was received; its Compare
// button shows the set beside that dump instead of sending. True when the send goes on: the
// user said Send, or the history knows nothing to compare with.
bool AgreeToOverwrite(TForm1* form, const Bytes& image, const QString& source,
                      const QString& destination);
