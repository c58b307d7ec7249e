#include "AppSeamsUnit.h"

#include "QzUtilsUnit.h"

#include <QListWidget>

QString ApplyObjectCaseSeam(const QString &Text)
{
    return Text;
}

QString ApplyKeywordCaseSeam(const QString &Text)
{
    return Text;
}

void BuildFieldListSeam(QListWidget *ListBox, bool WholeItem, bool WithBreaks,
                        const QString &Prefix, const QString &Suffix, QString &Text)
{
    if (!ListBox)
        return;
    QList<QListWidgetItem *> items = ListBox->selectedItems();
    if (items.isEmpty()) {
        for (int i = 0; i < ListBox->count(); ++i)
            items.append(ListBox->item(i));
    } else {
        std::sort(items.begin(), items.end(), [ListBox](QListWidgetItem *a, QListWidgetItem *b) {
            return ListBox->row(a) < ListBox->row(b);
        });
    }
    bool first = true;
    for (const QListWidgetItem *item : items) {
        if (!first)
            Text += u',';
        if (WithBreaks)
            Text += QStringLiteral("\r\n\t");
        const QString name = WholeItem ? item->text() : GetWord(item->text(), 0);
        Text += Prefix + ApplyObjectCaseSeam(name) + Suffix;
        first = false;
    }
}

void PrintScriptSeam(QPlainTextEdit *, const QString &, bool) { }

void PrinterSetupSeam() { }

void AddToExecHistorySeam(const QString &) { }

void ShowHelpContextSeam(const QString &, int) { }

void ShowHelpKeywordSeam(const QString &, const QString &) { }

void HandleEditKeySeam(QPlainTextEdit *, QChar &) { }

void KeywordKeyPressSeam(QPlainTextEdit *, QChar &) { }

void ClearKeywordTextSeam() { }

void CompleteKeywordSeam(QPlainTextEdit *) { }

void InsertMacroSeam(const QString &, const QString &, QPlainTextEdit *, bool) { }

void AddFileToHistorySeam(const QString &) { }

void SaveFileHistorySeam() { }
