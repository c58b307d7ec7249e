#pragma once

class QAbstractItemView;

// Makes a grid over an EngineGridModel move its data set's cursor to the grid's current
// row, as a data-aware grid does: whatever shows the data set's current record (the memo
// viewer, the record's values) follows the row the user is on. Call it once the grid has
// its model; it holds for every data set the model shows later.
void FollowGridCurrentRow(QAbstractItemView &grid);

// Makes Ctrl+End in a grid over an EngineGridModel reach the last row of a result whose rest
// is still being read: the rest is read to its end first, under the wait cursor. Call it
// once where the grid is set up.
void ReadRestBeforeGridEnd(QAbstractItemView &grid);
