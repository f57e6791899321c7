#include "model/PatchSet.h"

// Defined in one unit so the set is constructed before the clipboard, and destroyed after.
PatchSet Patches;
Patch ClipboardPatch;
