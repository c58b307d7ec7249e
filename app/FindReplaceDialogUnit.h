#pragma once

#include "FindReplaceUnit.h"

#include <QDialog>

#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace Ui {
class TFindReplaceDialog;
}

// The modeless find dialog and the replace dialog of the main window. Both search down
// only and offer no whole-word choice; the find dialog shows the find text and Match case,
// the replace dialog adds the replace text and the Replace and Replace All buttons. The
// dialog only holds what the user typed: each button hands it to a hook the main window
// sets, and the dialog stays open for the next one. Cancel and Escape hide it.
class TFindReplaceDialog : public QDialog
{
    Q_OBJECT

public:
    enum class Kind { Find, Replace };
    using Hook = std::function<void(TFindReplaceDialog &Sender)>;

    // The object name is "SearchDialog" for Find and "ReplaceDialog" for Replace, the
    // title "Find" or "Replace".
    explicit TFindReplaceDialog(Kind DialogKind, QWidget *parent = nullptr);
    ~TFindReplaceDialog() override;

    Kind DialogKind() const { return FKind; }

    // What the user typed and chose.
    QString FindText() const;
    void SetFindText(const QString &Text);
    QString ReplaceText() const;
    void SetReplaceText(const QString &Text);
    bool MatchCase() const;
    void SetMatchCase(bool On);
    FindReplaceOptions Options() const;

    // Shows the dialog beside its window without blocking it, or brings it to the front
    // when it is shown already; the find text is selected and takes the focus.
    void Execute();

    // Find Next of both dialogs; Replace and Replace All of the replace dialog. Each runs
    // through the command runner, so an error it raises is reported, not carried into Qt.
    Hook OnFind;
    Hook OnReplace;
    Hook OnReplaceAll;

    QLabel *FindLabel = nullptr;
    QLineEdit *FindEdit = nullptr;
    QLabel *ReplaceLabel = nullptr;
    QLineEdit *ReplaceEdit = nullptr;
    QCheckBox *MatchCaseCheck = nullptr;
    QPushButton *FindNextButton = nullptr;
    QPushButton *ReplaceButton = nullptr;
    QPushButton *ReplaceAllButton = nullptr;
    QPushButton *CancelButton = nullptr;

private:
    void Fire(const Hook &hook);

    std::unique_ptr<Ui::TFindReplaceDialog> ui;
    Kind FKind;
};
