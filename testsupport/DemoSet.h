#pragma once
// The demo set: the patch set and the synth names of a small studio, as a musician would
// keep them. make-demo-set writes it to docs/demo/studio.syx and studio.dat; the README's
// pictures and the AppStream screenshots show it.
//
// The studio: a master keyboard, a drum pad, a step sequencer, a guitar synth, a wind
// controller and a computer on inputs 1..6; a piano module, an analog synth, a drum box, a
// bass synth, a string machine, an FM synth, a sampler and an effects unit on outputs 1..8.
// Patches 1..22 are named and set up; 23..50 are empty. Every value is one a dump can carry
// over MIDI (no negative processor value, chain patch numbers below 128).

#include "files/SynthDefinition.h"
#include "model/PatchSet.h"

// Connections name the buttons given, which may be null stand-ins.
PatchSet DemoPatchSet(const PortButtonList& inputs, const PortButtonList& outputs);

// The names and channels of the synths on the numbered ports.
SynthTexts DemoSynthTexts();
