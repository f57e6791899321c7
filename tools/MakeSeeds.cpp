// Development tool: writes the fuzz seed corpus (valid single and all-patches images, the
// worked-example synth definition files, and a few broken inputs).
//   make-seeds FUZZ_CORPUS_FOLDER

#include "files/SynthDefinition.h"
#include "files/SysExImage.h"
#include "testsupport/FullPatchSet.h"

#include <filesystem>
#include <fstream>

namespace {

void Write(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

void Write(const std::filesystem::path& path, const Bytes& bytes) {
    Write(path, std::string(bytes.begin(), bytes.end()));
}

} // namespace

int main(int argc, char* argv[]) {
    const std::filesystem::path root = argc > 1 ? argv[1] : "fuzz/corpus";
    const auto sysex = root / "sysex";
    const auto synth = root / "synth";
    std::filesystem::create_directories(sysex);
    std::filesystem::create_directories(synth);

    Patch piano;
    piano.patchName = "PIANO 2";
    Write(sysex / "empty-single.syx", BuildSinglePatchImage(Patch()));
    Write(sysex / "piano2-single.syx", BuildSinglePatchImage(piano));
    const PatchSet set =
        FullPatchSet(PortButtonList(kInputPortCount), PortButtonList(kOutputPortCount));
    Write(sysex / "sample-set.syx", BuildAllPatchesImage(set));
    Write(sysex / "empty-set.syx", BuildAllPatchesImage(PatchSet()));
    Bytes longer = BuildAllPatchesImage(set);
    longer.resize(5000, 0x55);
    Write(sysex / "longer-set.syx", longer);
    Bytes badSum = BuildSinglePatchImage(piano);
    badSum[89] ^= 0x21;
    Write(sysex / "bad-checksum.syx", badSum);
    Bytes badName = BuildSinglePatchImage(piano);
    badName[8] = 77;
    Write(sysex / "bad-name-code.syx", badName);
    Write(sysex / "short.syx", Bytes(badName.begin(), badName.begin() + 90));

    Write(synth / "worked-example.dat",
          std::string("IN1:Keyboard,1\r\nIN2:,\r\nIN3:,\r\nIN4:,\r\nIN5:,\r\nIN6:,\r\n"
                      "OUT1:Bass Module,2\r\nOUT2:,\r\nOUT3:Drum Box,10\r\nOUT4:,\r\nOUT5:,\r\n"
                      "OUT6:,\r\nOUT7:,\r\nOUT8:,\r\n"));
    Write(synth / "hand-written.dat",
          std::string("// rack in the studio\nOUT3:Drum Box, Kit A,10\n\nIN2:Organ,3\n"));
    Write(synth / "conversion-error.dat", std::string("IN1:Kept,1\nINPUT:x,2\nIN2:Never,3\n"));
    // Longer than one read of 4156 characters: the rest is a line of its own.
    Write(synth / "long-line.dat",
          "IN1:" + std::string(4152, 'n') + "IN2:Tail,9\r\nOUT1:After,1\r\n");
    Write(synth / "odd-ports.dat",
          std::string("IN0:x,1\nIN9:y,2\nOUT9:z,3\nIN1,5\nin1:a,1\nIN1: Lead , 4"));
    // Written on Windows in its ANSI code page: not UTF-8, so read as Windows-1252.
    Write(synth / "windows-1252.dat",
          std::string("IN1:Synth\xE9,1\r\nOUT2:\x93Pad\x94 \x80,2\r\nOUT3:\x81\x8D,3\r\n"));
    // Ten times longer than one piece, without a line feed, in two-byte characters, with
    // port lines and line breaks at and around piece boundaries.
    std::string wide = "IN1:";
    while (wide.size() < 40000)
        wide += "x\xE2\x82\xAC,";
    Write(synth / "long-utf8.dat", wide + "\r\nIN3:" + std::string(4151, 'x') +
                                       "\xC3\xA9OUT4:" + std::string(40000, 'y') + ",7");
    return 0;
}
