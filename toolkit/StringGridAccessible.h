#pragma once
// The string grid as assistive technology sees it: a table of rows and columns whose
// children are its cells, each named by its text, the current cell focused and selected.
// Qt builds these interfaces through the factory; the grid reports its changes itself, and
// its current cell as the focus: Qt's own focus reports for the grid widget and its
// in-place editor are held back.

namespace StringGridAccessible {

// Makes Qt build the table interface for every string grid, and holds back Qt's focus
// reports for grids and their editors. Installed once.
void InstallFactory();

} // namespace StringGridAccessible
