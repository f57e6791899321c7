/*
 * Marks a new patch's chain entries unused, as 0 would count as in use.
 */
#include "model/Patch.h"

Patch::Patch() {
    chainOutput.fill(kChainEntryUnused);
}
