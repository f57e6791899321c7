#pragma once
// What assistive technology calls the windows' controls. Several boxes share one caption
// ("Synth", "MIDI Chan"), which can name only one of them, so every box carries a name of its
// own; captions that belong to one control are also made its buddy.

class QScrollBar;
class QWidget;

namespace AccessibleNames {

void NameMainWindowControls(QWidget* window);
// The processor editor's controls, once built.
void NameProcessorControls(QWidget* window);
// A scroll bar whose highest position shows the first of its items tells the item's number,
// counted from 1 at the top, as its value. Made so before its first accessibility event,
// which fixes its interface.
void TellItemNumbers(QScrollBar* bar);

} // namespace AccessibleNames
