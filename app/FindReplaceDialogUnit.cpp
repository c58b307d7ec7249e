/*
 * Serves as both the find and the replace dialog from one form, with the kind fixed at
 * construction. A button click goes through Fire to the matching hook, which gets the dialog
 * itself and can read the typed values from it. The dialog does no searching of its own.
 */
#include "FindReplaceDialogUnit.h"

#include "Application.h"

#include "ui_FindReplaceDialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TFindReplaceDialog::TFindReplaceDialog(Kind DialogKind, QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::TFindReplaceDialog>())
    , FKind(DialogKind)
{
    ui->setupUi(this);
    FindLabel = ui->FindLabel;
    FindEdit = ui->FindEdit;
    ReplaceLabel = ui->ReplaceLabel;
    ReplaceEdit = ui->ReplaceEdit;
    MatchCaseCheck = ui->MatchCaseCheck;
    FindNextButton = ui->FindNextButton;
    ReplaceButton = ui->ReplaceButton;
    ReplaceAllButton = ui->ReplaceAllButton;
    CancelButton = ui->CancelButton;

    const bool replacing = FKind == Kind::Replace;
    setObjectName(replacing ? QStringLiteral("ReplaceDialog") : QStringLiteral("SearchDialog"));
    setWindowTitle(replacing ? QStringLiteral("Replace") : QStringLiteral("Find"));
    // The replace controls are only hidden in the find dialog; they still exist, so their
    // accessors work for both kinds.
    ReplaceLabel->setVisible(replacing);
    ReplaceEdit->setVisible(replacing);
    ReplaceButton->setVisible(replacing);
    ReplaceAllButton->setVisible(replacing);
    // The window stays usable under the dialog: the user edits the script between finds.
    setModal(false);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    // The lambdas look at the hook members when clicked, so hooks can be set or changed after
    // construction.
    connect(FindNextButton, &QPushButton::clicked, this, [this] { Fire(OnFind); });
    connect(ReplaceButton, &QPushButton::clicked, this, [this] { Fire(OnReplace); });
    connect(ReplaceAllButton, &QPushButton::clicked, this, [this] { Fire(OnReplaceAll); });
    // Rejecting hides the dialog without clearing its edits, so the typed text is there when it is
    // shown again.
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

TFindReplaceDialog::~TFindReplaceDialog() = default;

QString TFindReplaceDialog::FindText() const
{
    return FindEdit->text();
}

void TFindReplaceDialog::SetFindText(const QString &Text)
{
    FindEdit->setText(Text);
}

QString TFindReplaceDialog::ReplaceText() const
{
    return ReplaceEdit->text();
}

void TFindReplaceDialog::SetReplaceText(const QString &Text)
{
    ReplaceEdit->setText(Text);
}

bool TFindReplaceDialog::MatchCase() const
{
    return MatchCaseCheck->isChecked();
}

void TFindReplaceDialog::SetMatchCase(bool On)
{
    MatchCaseCheck->setChecked(On);
}

FindReplaceOptions TFindReplaceDialog::Options() const
{
    FindReplaceOptions options;
    options.FindText = FindText();
    // For the find dialog the replace text keeps the default it has in FindReplaceOptions.
    if (FKind == Kind::Replace)
        options.ReplaceText = ReplaceText();
    options.MatchCase = MatchCase();
    return options;
}

void TFindReplaceDialog::Execute()
{
    // Calling show on a visible dialog changes nothing, so raise and activateWindow are what bring
    // it forward then.
    show();
    raise();
    activateWindow();
    FindEdit->setFocus();
    // With the old text selected, typing replaces it at once.
    FindEdit->selectAll();
}

void TFindReplaceDialog::Fire(const Hook &hook)
{
    // An empty std::function would throw when called, so a button without a hook does nothing.
    if (!hook)
        return;
    RunCommand([this, &hook] { hook(*this); });
}
