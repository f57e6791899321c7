#pragma once
// Creation and teardown of the program's four windows, in the order the program needs.

// Creates Form1, ProcForm, AboutBox and SorryForm, all hidden, in that order. The patch set
// and the clipboard patch already exist (they are built before main runs).
void CreateApplicationWindows();
// Destroys the windows in the reverse order.
void DestroyApplicationWindows();
// Lets the Windows font names the windows ask for resolve to installed look-alikes.
void InstallFontSubstitutions();
