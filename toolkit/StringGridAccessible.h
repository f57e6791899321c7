#pragma once
// The string grid as assistive technology sees it: a table of rows and columns whose
// children are its cells, each named by its text, the current cell focused and selected.
// Qt builds these interfaces through the factory; the grid reports its changes itself.

namespace StringGridAccessible {

// Makes Qt build the table interface for every string grid. Installed once.
void InstallFactory();

} // namespace StringGridAccessible
