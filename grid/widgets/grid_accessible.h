#pragma once

// The grid as assistive technology (a screen reader, through AT-SPI) sees it: a table whose
// children are the column headers and the cells, with the table interfaces of QAccessible.
// Nothing is made for a cell until it is asked for, and only a bounded number are kept, so a
// table of 10 M rows costs what the cells a screen reader visits cost. Nothing at all is done
// while no assistive technology listens.

namespace table {

class GridView;

// Makes every GridView show as such a table. Called by the grid; once is enough.
void InstallGridAccessibility();

// Tells assistive technology what changed since it was last told: the current cell moved (a
// focus event while the grid has the focus), its text changed (its name changed), the
// selection changed. Cheap: it looks at the current cell and the selection's blocks only.
void TellGridChanges(GridView& grid);

// The grid has just got the focus: the current cell has it.
void TellCurrentCellFocused(GridView& grid);

// The grid shows another table, or the table's shape changed: the cells made so far are
// dropped.
void TellGridReset(GridView& grid);

}  // namespace table
