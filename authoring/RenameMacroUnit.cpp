/*
 * Runs the modal rename dialog and checks the new key before letting it through. RenameMacroDialog
 * fills the form and blocks in exec; Button1Click accepts only a name that passes its three checks
 * in turn, and otherwise leaves the dialog open with the reason on the status bar. No macro is
 * changed here: the caller gets the name and the outcome.
 */
#include "RenameMacroUnit.h"

#include "ui_RenameMacroForm.h"

#include "Application.h"
#include "QzStatusBarUnit.h"
#include "QzUtilsUnit.h"

TRenameMacroForm *RenameMacroForm = nullptr;

TRenameMacroForm::TRenameMacroForm(QWidget *parent)
    : QDialog(parent,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                  | Qt::WindowCloseButtonHint)
    , ui(std::make_unique<Ui::TRenameMacroForm>())
{
    ui->setupUi(this);
    Label1 = ui->Label1;
    CurrentName = ui->CurrentName;
    Label2 = ui->Label2;
    NewName = ui->NewName;
    Button1 = ui->Button1;
    Button2 = ui->Button2;
    Status = ui->Status;
    // The current key is only shown: it keeps the window's colour, not that of a field.
    QPalette palette = CurrentName->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    CurrentName->setPalette(palette);
    connect(Button1, &QPushButton::clicked, this, &TRenameMacroForm::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

// Defined here because unique_ptr needs the complete Ui type to delete it, and the header only
// declares that type.
TRenameMacroForm::~TRenameMacroForm() = default;

QString MacroKeyProblem(const QString &Text, const QString &What)
{
    // Stops at the first forbidden character, so "a=b" is refused at "=". Empty text passes, which
    // is why Button1Click tests for blank first.
    for (const QChar c : Text) {
        if (c == u':' || c == u'=' || c == u'[' || c == u']' || c == u'\r' || c == u'\n') {
            return What
                + QStringLiteral(" cannot contain \":\", \"=\", \"[\", \"]\" or a line break");
        }
    }
    return QString();
}

void TRenameMacroForm::Button1Click()
{
    // Focus moves before the checks, so after a refusal the user can retype at once.
    NewName->setFocus();
    if (IsBlank(NewName->text())) {
        Status->ShowError(QStringLiteral("New name is empty"));
        return;
    }
    if (SameTrimmedText(NewName->text(), CurrentName->text())) {
        Status->ShowError(QStringLiteral("Macro names are the same"));
        return;
    }
    const QString problem = MacroKeyProblem(NewName->text(), QStringLiteral("New name"));
    if (!problem.isEmpty()) {
        Status->ShowError(QStringLiteral("%s"), {problem});
        return;
    }
    accept();
}

bool RenameMacroDialog(const QString &CurrentName, QString &NewName)
{
    TRenameMacroForm form(Application::instance()->ActiveForm());
    RenameMacroForm = &form;
    // Declared after form and so destroyed before it: the global is null again before the dialog
    // goes, even when an exception leaves the function.
    struct ClearGlobal
    {
        ~ClearGlobal() { RenameMacroForm = nullptr; }
    } clearGlobal;

    form.CurrentName->setText(CurrentName);
    form.NewName->clear();
    const bool ok = form.exec() == QDialog::Accepted;
    // Trimmed: blanks around a key would become part of the key's split in MACROS.INI.
    NewName = TrimBlanks(form.NewName->text());
    return ok;
}
