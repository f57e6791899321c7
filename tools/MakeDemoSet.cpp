// Development tool: writes the demo set, a studio's patch set (studio.syx) and the synth
// names of its ports (studio.dat), with the editor's own file writers.
//   make-demo-set FOLDER        (the repository keeps them in docs/demo)

#include "files/SynthDefinition.h"
#include "files/SysExImage.h"
#include "testsupport/DemoSet.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

bool Write(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary);
    file << bytes;
    file.close();
    if (!file) {
        std::fprintf(stderr, "make-demo-set: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char* argv[]) {
    const std::filesystem::path folder = argc > 1 ? argv[1] : "docs/demo";
    std::filesystem::create_directories(folder);
    const Bytes image = BuildAllPatchesImage(
        DemoPatchSet(PortButtonList(kInputPortCount), PortButtonList(kOutputPortCount)));
    const bool written = Write(folder / "studio.syx", std::string(image.begin(), image.end())) &&
                         Write(folder / "studio.dat", FormatSynthDefinition(DemoSynthTexts()));
    return written ? 0 : 1;
}
