#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class EngineDataSet;

// The link between a data set and the controls that show its current record: it names the
// data set and can be disabled, which makes those controls show nothing while it keeps its
// data set. It tells them when there is something else to show: another data set, enabled
// or disabled, the data set opened or closed, its cursor on another row.
class EngineDataSource : public QObject
{
    Q_OBJECT

public:
    explicit EngineDataSource(QObject *parent = nullptr);

    EngineDataSet *dataSet() const { return m_dataSet; }
    void setDataSet(EngineDataSet *dataSet);
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);

    // The text of the named field in the data set's current record; empty while disabled,
    // without an open data set, past the last row or for a name that is no field.
    QString currentText(const QString &fieldName) const;

signals:
    void dataChanged();

private:
    QPointer<EngineDataSet> m_dataSet;
    QList<QMetaObject::Connection> m_connections;
    bool m_enabled = true;
};
