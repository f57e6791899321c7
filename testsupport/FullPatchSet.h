#pragma once
// A patch set for tests, the benchmark and the fuzz seeds: every member of every patch
// holds something the device record keeps, different from patch to patch.

#include "model/PatchSet.h"

// Patch p (from 0) is named "PATCH p+1", routes input (o + p) mod 9 to every output o,
// uses all eight patch-chain entries and fills both processor blocks byte by byte (spare
// bits of byte 13 clear, as a record stores them). Connections name the buttons given,
// which may be null stand-ins.
PatchSet FullPatchSet(const PortButtonList& inputs, const PortButtonList& outputs);
