#include "testsupport/DemoSet.h"

#include <initializer_list>
#include <string>

namespace {

// Input and output indexes by what is plugged in.
enum Input { Keys, Pad, Sequencer, Guitar, Wind, Computer, FromA, FromB, Merge };
enum Output { Piano, Analog, Drums, Bass, Strings, Fm, Sampler, Effects, ToA, ToB };

// Channels 1..16 as the block stores them.
constexpr int Channel(int channel) {
    return channel - 1;
}
constexpr int kC2 = 48;
constexpr int kC3 = 60;
constexpr int kTopNote = 127;

class PatchMaker {
  public:
    PatchMaker(Patch& patch, const PortButtonList& inputs, const PortButtonList& outputs)
        : patch_(patch), inputs_(inputs), outputs_(outputs) {}

    PatchMaker& Name(const char* name) {
        patch_.patchName = name;
        return *this;
    }
    PatchMaker& Route(Input from, std::initializer_list<Output> to) {
        for (Output out : to)
            patch_.connections.emplace_back(inputs_[static_cast<size_t>(from)], from,
                                            outputs_[static_cast<size_t>(out)], out);
        return *this;
    }
    // A program change sent on the output when the patch is called up.
    PatchMaker& Chain(Output out, int program, int channel) {
        const size_t i = chainEntries_++;
        patch_.chainPatch[i] = std::to_string(program);
        patch_.chainChan[i] = std::to_string(channel);
        patch_.chainOutput[i] = out;
        return *this;
    }

  private:
    Patch& patch_;
    const PortButtonList& inputs_;
    const PortButtonList& outputs_;
    size_t chainEntries_ = 0;
};

// Notes below `at` go out on channel `below`, the others on channel `above`.
void Split(ProcessorBlock& b, int at, int below, int above) {
    b.setSplitNote(at, 0);
    b.setSplitNote(kTopNote, 1);
    b.setSplitNote(kTopNote, 2);
    b.setSplitChannel(Channel(below), 0);
    for (int zone = 1; zone < 4; ++zone)
        b.setSplitChannel(Channel(above), zone);
}

// Channel `from` comes out on channel `to`.
void Reassign(ProcessorBlock& b, int from, int to) {
    b.setShiftOn(1);
    b.setShiftReassign(1);
    b.setShiftFrom(Channel(from));
    b.setShiftTo(Channel(to));
}

// Repeats at a tempo, each `sixteenths` sixteenth notes after the last.
void TempoDelay(ProcessorBlock& b, int repeats, int bpm, int sixteenths) {
    b.setDelayRepeats(repeats);
    b.setDelayNoteTempo(1);
    b.setByte(11, static_cast<uint8_t>(bpm % 128));
    b.setByte(12, static_cast<uint8_t>(bpm / 128 | sixteenths << 1));
}

void MillisecondDelay(ProcessorBlock& b, int repeats, int ms) {
    b.setDelayRepeats(repeats);
    b.setByte(11, static_cast<uint8_t>(ms % 128));
    b.setByte(12, static_cast<uint8_t>(ms / 128));
}

void Compander(ProcessorBlock& b, int ratioStep, int level) {
    b.setCompanderOn(1);
    b.setCompanderRatio(ratioStep);
    b.setCompanderLevel(level);
}

} // namespace

PatchSet DemoPatchSet(const PortButtonList& inputs, const PortButtonList& outputs) {
    PatchSet set;
    size_t next = 0;
    auto patch = [&]() { return PatchMaker(set[next++], inputs, outputs); };
    auto blockA = [&]() -> ProcessorBlock& { return set[next - 1].procA; };
    auto blockB = [&]() -> ProcessorBlock& { return set[next - 1].procB; };

    // The keyboard split at C3 through processor A: bass below, piano above.
    patch()
        .Name("PIANO SPLT")
        .Route(Keys, {ToA})
        .Route(FromA, {Piano, Bass})
        .Route(Pad, {Drums})
        .Chain(Piano, 1, 1)
        .Chain(Bass, 33, 3);
    blockA().setProcessingChannel(Channel(1));
    Split(blockA(), kC3, 3, 1);

    patch()
        .Name("DRUMS&BASS")
        .Route(Pad, {Drums})
        .Route(Keys, {Bass})
        .Route(Sequencer, {Sampler})
        .Chain(Drums, 12, 10)
        .Chain(Bass, 5, 3);

    // The keyboard to two synths, the drum pad to the drum box, keyboard and pad merged into
    // the sampler.
    patch()
        .Name("LIVE A")
        .Route(Keys, {Piano, Analog})
        .Route(Pad, {Drums})
        .Route(Merge, {Sampler})
        .Chain(Piano, 1, 1)
        .Chain(Analog, 17, 2)
        .Chain(Drums, 3, 10);

    // Strings an octave above the piano.
    patch()
        .Name("LIVE B")
        .Route(Keys, {Piano, ToA})
        .Route(FromA, {Strings})
        .Route(Pad, {Drums})
        .Route(Merge, {Sampler})
        .Chain(Piano, 2, 1)
        .Chain(Strings, 8, 4);
    blockA().setProcessingChannel(Channel(1));
    Reassign(blockA(), 1, 4);
    blockA().setTranspose(12);

    // Two echoes of the lead at 120 bpm, an eighth note apart.
    patch()
        .Name("DELAY LEAD")
        .Route(Keys, {ToB})
        .Route(FromB, {Fm})
        .Route(Pad, {Drums})
        .Chain(Fm, 24, 5);
    blockB().setProcessingChannel(Channel(1));
    Reassign(blockB(), 1, 5);
    TempoDelay(blockB(), 2, 120, 2);

    // Hard notes bring in the piano over the strings.
    patch().Name("STRINGS").Route(Keys, {Strings, ToA}).Route(FromA, {Piano}).Chain(Strings, 9, 4);
    blockA().setProcessingChannel(Channel(1));
    blockA().setCrossoverOn(1);
    blockA().setCrossoverThreshold(96);
    blockA().setCrossoverChannel(Channel(1));

    patch()
        .Name("SEQ PLAY")
        .Route(Sequencer, {Analog, Drums, Bass, Fm, Sampler})
        .Route(Keys, {Piano})
        .Chain(Analog, 40, 2)
        .Chain(Bass, 41, 3);

    // The wind controller's breath evened out for the FM synth.
    patch().Name("WIND SOLO").Route(Wind, {ToA}).Route(FromA, {Fm}).Chain(Fm, 30, 5);
    blockA().setProcessingChannel(Channel(4));
    Reassign(blockA(), 4, 5);
    Compander(blockA(), 8, 60);
    blockA().setFilter(ProcessorBlock::Aftertouch, 1);

    patch()
        .Name("GUITAR PAD")
        .Route(Guitar, {Strings, Sampler})
        .Route(Keys, {Piano})
        .Chain(Strings, 12, 4)
        .Chain(Sampler, 6, 11);

    // A bass manual below C2 and the analog synth above.
    patch().Name("ORGAN").Route(Keys, {ToA}).Route(FromA, {Analog, Bass}).Route(Pad, {Drums});
    blockA().setProcessingChannel(Channel(1));
    Split(blockA(), kC2, 3, 2);

    patch()
        .Name("SOUNDCHECK")
        .Route(Computer, {Piano, Analog, Drums, Bass, Strings, Fm, Sampler, Effects});

    patch()
        .Name("RECORD ALL")
        .Route(Keys, {Piano})
        .Route(Pad, {Drums})
        .Route(Guitar, {Strings})
        .Route(Merge, {Sampler});

    patch().Name("OCTAVE UP").Route(Keys, {ToB}).Route(FromB, {Analog}).Chain(Analog, 18, 2);
    blockB().setProcessingChannel(Channel(1));
    Reassign(blockB(), 1, 2);
    blockB().setTranspose(12);

    // Only the computer's clock reaches the drum box and the sampler.
    patch()
        .Name("CLOCK SYNC")
        .Route(Computer, {ToA})
        .Route(FromA, {Drums, Sampler})
        .Route(Keys, {Piano});
    blockA().setProcessingChannel(16); // omni
    for (auto filter :
         {ProcessorBlock::NoteOnOff, ProcessorBlock::Aftertouch, ProcessorBlock::ControlChange,
          ProcessorBlock::ProgramChange, ProcessorBlock::PitchBend, ProcessorBlock::SysEx})
        blockA().setFilter(filter, 1);

    // The drum pad on the drum box and, one channel up, on the sampler.
    patch()
        .Name("DRUM PAD")
        .Route(Pad, {Drums, ToA})
        .Route(FromA, {Sampler})
        .Chain(Drums, 7, 10)
        .Chain(Sampler, 2, 11);
    blockA().setProcessingChannel(Channel(10));
    blockA().setShiftOn(1);
    blockA().setShiftFrom(0); // by 1

    patch()
        .Name("BALLAD")
        .Route(Keys, {Piano, ToA})
        .Route(FromA, {Strings})
        .Chain(Piano, 5, 1)
        .Chain(Strings, 9, 4);
    blockA().setProcessingChannel(Channel(1));
    Reassign(blockA(), 1, 4);
    Compander(blockA(), 6, 40);

    patch()
        .Name("ENCORE")
        .Route(Keys, {Piano, Analog})
        .Route(Pad, {Drums})
        .Route(Merge, {Sampler})
        .Chain(Piano, 3, 1)
        .Chain(Analog, 20, 2)
        .Chain(Drums, 4, 10);

    patch().Name("INTRO").Route(Sequencer, {Fm, ToB}).Route(FromB, {Effects}).Chain(Fm, 50, 5);
    blockB().setProcessingChannel(Channel(2));
    Reassign(blockB(), 2, 16);
    TempoDelay(blockB(), 4, 96, 4);

    patch()
        .Name("SET 2 OPEN")
        .Route(Keys, {Piano, Analog})
        .Route(Pad, {Drums})
        .Route(Guitar, {Strings})
        .Route(Merge, {Sampler})
        .Chain(Analog, 21, 2);

    // A dotted eighth at 120 bpm, in milliseconds.
    patch().Name("OUTRO").Route(Keys, {ToB}).Route(FromB, {Strings}).Chain(Strings, 10, 4);
    blockB().setProcessingChannel(Channel(1));
    Reassign(blockB(), 1, 4);
    MillisecondDelay(blockB(), 3, 375);

    patch()
        .Name("JAM")
        .Route(Keys, {Analog})
        .Route(Guitar, {Fm})
        .Route(Wind, {Strings})
        .Route(Pad, {Drums})
        .Route(Sequencer, {Bass})
        .Chain(Analog, 30, 2)
        .Chain(Drums, 8, 10)
        .Chain(Fm, 12, 5);

    patch().Name("PRACTICE").Route(Computer, {Piano, Drums}).Route(Keys, {Sampler});
    return set;
}

SynthTexts DemoSynthTexts() {
    SynthTexts t;
    // Short enough to show whole in the main window's boxes.
    t.synthIn = {"Keyboard", "Drum Pad", "Step Seq", "Guitar", "Wind", "Computer"};
    t.chanIn = {"1", "10", "2", "6", "4", "16"};
    t.synthOut = {"Piano",   "Analog",   "Drum Box", "Bass",
                  "Strings", "FM Synth", "Sampler",  "Effects"};
    t.chanOut = {"1", "2", "10", "3", "4", "5", "11", "16"};
    return t;
}
