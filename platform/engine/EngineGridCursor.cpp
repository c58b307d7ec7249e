/*
 * Ties a grid's current row to its data set's cursor through the selection model the grid has at
 * the time of the call, which a later setModel on the grid would replace.
 */
#include "EngineGridCursor.h"

#include "EngineDataSet.h"
#include "EngineGridModel.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>

void FollowGridCurrentRow(QAbstractItemView &grid)
{
    QItemSelectionModel *selection = grid.selectionModel();
    if (!selection)
        return;
    QObject::connect(selection, &QItemSelectionModel::currentRowChanged, &grid,
                     [&grid](const QModelIndex &current) {
                         // Looked up at each change, so the data set shown at that moment is
                         // moved.
                         const auto *model = qobject_cast<EngineGridModel *>(grid.model());
                         EngineDataSet *dataSet = model ? model->dataSet() : nullptr;
                         // A grid without a current row leaves the cursor where it is.
                         if (dataSet && current.isValid())
                             dataSet->moveTo(current.row());
                     });
}
