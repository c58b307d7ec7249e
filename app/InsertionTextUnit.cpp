#include "InsertionTextUnit.h"

#include "EngineDataSet.h"

QString SqlValueText(const QVariant &Value, EngineFieldKind Kind)
{
    if (Value.isNull())
        return QStringLiteral("NULL");
    QString text = engineValueText(Value);
    switch (Kind) {
    case EngineFieldKind::Integer:
    case EngineFieldKind::Decimal:
        // The engine gives numbers in the C locale's digits, and so do they go in.
        return text;
    default:
        return u'\'' + text.replace(u'\'', QStringLiteral("''")) + u'\'';
    }
}

QString SqlValueList(const QStringList &Values)
{
    return Values.join(QStringLiteral(",\r\n"));
}

QString AutoIndentLineBreak(const QString &LineBeforeCaret)
{
    return QStringLiteral("\r\n") + QString(LineBeforeCaret.count(u'\t'), u'\t');
}
