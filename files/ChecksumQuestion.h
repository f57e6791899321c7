#pragma once
// The question asked before a SysEx image whose checksum does not match its records is
// loaded, from a file or from a dump received over MIDI.

#include "files/SysExImage.h"

#include <QString>

class QWidget;

// what names the image for the user ("\"/path/set.syx\"", "the dump from JACK: ...");
// noun is what it is ("file", "dump"). True when the user chooses to load it anyway.
bool ConfirmChecksumMismatch(QWidget* parent, const SysExImage& image, const QString& what,
                             const QString& noun);
