#include "model/Patch.h"

Patch::Patch() {
    chainOutput.fill(kChainEntryUnused);
}

Patch& Patch::operator=(const Patch& other) {
    if (this == &other)
        return *this;
    connections = other.connections;
    procA = other.procA;
    procB = other.procB;
    chainPatch = other.chainPatch;
    chainChan = other.chainChan;
    chainOutput = other.chainOutput;
    patchName = other.patchName;
    return *this;
}
