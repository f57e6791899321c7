#pragma once
// Creation and teardown of the program's four windows, in the order the program needs.

// Creates Form1, ProcForm, AboutBox and SorryForm, all hidden, in that order, after setting
// up what every window shares: the program icon and stand-ins for the Windows typefaces.
// The patch set and the clipboard patch already exist (they are built before main runs).
void CreateApplicationWindows();
// Destroys the windows in the reverse order.
void DestroyApplicationWindows();
