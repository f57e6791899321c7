#pragma once
// What assistive technology calls the windows' controls. Several boxes share one caption
// ("Synth", "MIDI Chan"), which can name only one of them, so every box carries a name of its
// own; captions that belong to one control are also made its buddy.

class QWidget;

namespace AccessibleNames {

void NameMainWindowControls(QWidget* window);
// The processor editor's controls, once built.
void NameProcessorControls(QWidget* window);

} // namespace AccessibleNames
