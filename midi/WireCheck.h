#pragma once
// A SysEx message carries only data bytes below 80h between its F0 and F7. The file format
// keeps some values at 80h and above (negative processor values, patch-chain numbers 128 to
// 255); a dump holding one of them cannot go over MIDI.

#include "files/SysExImage.h"

#include <string>
#include <vector>

struct UnsendableValue {
    int patchNumber = 0;    // 1..50
    std::string field;      // "processor A transposition", "patch-chain entry of output 3 ..."
    size_t imageOffset = 0; // byte of the image
    uint8_t stored = 0;     // the byte as the dump would carry it
    int value = 0;          // what the user sees: signed for signed fields
};

// Every data byte of 80h or more in a single-patch or all-patches image, in image order.
// firstPatchNumber is the number of the image's first record (the current patch for a
// single-patch image, 1 for all patches).
std::vector<UnsendableValue> FindUnsendableValues(const Bytes& image, int firstPatchNumber);

// Names the first such value, says how many more there are, and what to do. Empty when
// the list is empty.
std::string DescribeUnsendableValues(const std::vector<UnsendableValue>& values);
