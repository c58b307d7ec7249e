#include "EngineGridCursor.h"

#include "EngineDataSet.h"
#include "EngineGridModel.h"

#include <QAbstractItemView>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>

namespace {

class ReadRestFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_End || !(key->modifiers() & Qt::ControlModifier))
            return false;
        const auto *grid = static_cast<QAbstractItemView *>(watched);
        auto *model = qobject_cast<EngineGridModel *>(grid->model());
        if (!model || !model->canFetchMore(QModelIndex()))
            return false;
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        model->readToEnd();
        QGuiApplication::restoreOverrideCursor();
        // The grid goes on to the end, now the last row.
        return false;
    }
};

} // namespace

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

void ReadRestBeforeGridEnd(QAbstractItemView &grid)
{
    grid.installEventFilter(new ReadRestFilter(&grid));
}
