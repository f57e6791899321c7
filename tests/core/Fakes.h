#pragma once
// Stand-ins for the main window's port buttons in core tests: distinct addresses that the
// core stores and compares but never follows.

#include "model/Patch.h"

#include <cstdint>

inline PortButtonList FakeButtons(int count, int base) {
    PortButtonList buttons;
    for (int i = 0; i < count; ++i)
        buttons.push_back(reinterpret_cast<QPushButton*>(static_cast<uintptr_t>(base + 16 * i)));
    return buttons;
}

inline const PortButtonList& FakeInputs() {
    static const PortButtonList list = FakeButtons(kInputPortCount, 0x1000);
    return list;
}

inline const PortButtonList& FakeOutputs() {
    static const PortButtonList list = FakeButtons(kOutputPortCount, 0x2000);
    return list;
}

inline void Connect(Patch& p, int input, int output) {
    p.connections.emplace_back(FakeInputs()[static_cast<size_t>(input)], input,
                               FakeOutputs()[static_cast<size_t>(output)], output);
}
