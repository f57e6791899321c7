// View > MIDI Log, and the Send & Receive menu: MIDI Ports, and sending and getting dumps of one
// patch or all.

#include "app/MainForm.h"
#include "midi/MidiSession.h"

void TForm1::MidiLog1Click() {
    MidiSession::Of(this)->ShowLog();
}

void TForm1::MidiPorts1Click() {
    MidiSession::Of(this)->ChoosePorts();
}

void TForm1::SendThisPatch1Click() {
    MidiSession::Of(this)->SendDump(BuildSinglePatchImage(CurrentPatch()), currentPatch_ + 1,
                                    QStringLiteral("patch %1").arg(currentPatch_ + 1));
}

void TForm1::SendAllPatches1Click() {
    MidiSession::Of(this)->SendDump(BuildAllPatchesImage(Patches), 1,
                                    QStringLiteral("all patches"));
}

void TForm1::GetCurrentPatch1Click() {
    MidiSession::Of(this)->GetDump(DumpKind::OnePatch);
}

void TForm1::GetAllPatches1Click() {
    MidiSession::Of(this)->GetDump(DumpKind::AllPatches);
}
