#pragma once
// The program-wide patch set and the one-patch clipboard. Both exist before the first
// window and outlive the last one.

#include "model/Patch.h"

#include <array>

constexpr int kPatchCount = 50;

using PatchSet = std::array<Patch, kPatchCount>;

// Patch number p+1 is Patches[p].
extern PatchSet Patches;
// Written only by Copy, read by Paste.
extern Patch ClipboardPatch;
