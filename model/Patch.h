#pragma once
// One patch as the editor holds it: routing, both processor blocks, the patch-chain
// entries and the name. Plain values; the routing refers to the main window's port
// buttons without owning them.

#include "processor/ProcessorBlock.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class QPushButton;

// Port counts of the device: inputs 1..6, A, B, Merge; outputs 1..8, A, B.
constexpr int kInputPortCount = 9;
constexpr int kOutputPortCount = 10;
constexpr int kChainEntryCount = 8;
// Output grid index of a patch-chain entry that is not in use.
constexpr int32_t kChainEntryUnused = 255;

// One routing line from an input port into an output port.
struct RoutingConnection {
    RoutingConnection(QPushButton* inButton, int32_t inIndex, QPushButton* outButton,
                      int32_t outIndex)
        : inputButton(inButton), outputButton(outButton), inputIndex(inIndex),
          outputIndex(outIndex) {}

    QPushButton* inputButton;
    QPushButton* outputButton;
    int32_t inputIndex;  // 0..8
    int32_t outputIndex; // 0..9

    bool operator==(const RoutingConnection& o) const {
        return inputButton == o.inputButton && outputButton == o.outputButton &&
               inputIndex == o.inputIndex && outputIndex == o.outputIndex;
    }
};

// Ports are named by buttons in the main window; the core only needs them in index order.
using PortButtonList = std::vector<QPushButton*>;

struct Patch {
    // A new patch is the empty patch: no routing, zero blocks, no chain entry in use.
    Patch();
    Patch(const Patch&) = default;
    // Copies every member deeply; the processor blocks by their own assignment, which keeps
    // the target's spare bits of byte 13.
    Patch& operator=(const Patch&) = default;

    bool chainEntryInUse(int entry) const {
        return chainOutput[static_cast<size_t>(entry)] != kChainEntryUnused;
    }

    std::vector<RoutingConnection> connections;
    ProcessorBlock procA;
    ProcessorBlock procB;
    std::array<std::string, kChainEntryCount> chainPatch;
    std::array<std::string, kChainEntryCount> chainChan;
    std::array<int32_t, kChainEntryCount> chainOutput;
    std::string patchName;

    bool operator==(const Patch& o) const {
        return connections == o.connections && procA == o.procA && procB == o.procB &&
               chainPatch == o.chainPatch && chainChan == o.chainChan &&
               chainOutput == o.chainOutput && patchName == o.patchName;
    }
    bool operator!=(const Patch& o) const { return !(*this == o); }
};
