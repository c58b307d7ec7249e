#include "MacroEditorUnit.h"

#include "ui_MacroEditorForm.h"

#include "Application.h"
#include "EditControl.h"
#include "QzCodeEditorUnit.h"
#include "QzStatusBarUnit.h"
#include "QzTabbedEditUnit.h"
#include "QzUtilsUnit.h"
#include "RenameMacroUnit.h"

TMacroEditorForm *MacroEditorForm = nullptr;

namespace {

// "Only the blank" of the old check let a TAB through, and a TAB splits a key into words
// just as a blank does: every blank character counts.
bool holdsBlank(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() <= 32)
            return true;
    }
    return false;
}

void refuseIfBadKeyPart(const QString &text, const QString &what)
{
    const QString problem = MacroKeyProblem(text, what);
    if (!problem.isEmpty())
        ReportError(QStringLiteral("%s"), {problem});
}

} // namespace

TMacroEditorForm::TMacroEditorForm(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::TMacroEditorForm>())
{
    ui->setupUi(this);
    Panel1 = ui->Panel1;
    Label1 = ui->Label1;
    TabCaption = ui->TabCaption;
    Label2 = ui->Label2;
    MacroName = ui->MacroName;
    Label3 = ui->Label3;
    Abbreviation = ui->Abbreviation;
    Panel3 = ui->Panel3;
    MacroText = ui->MacroText;
    Panel2 = ui->Panel2;
    OkButton = ui->OkButton;
    CancelButton = ui->CancelButton;
    Button1 = ui->Button1;
    QzStatusBar1 = ui->QzStatusBar1;

    // The tab caption is only shown, in the colour of the panel it stands on.
    QPalette palette = TabCaption->palette();
    palette.setColor(QPalette::Base, Panel1->palette().color(QPalette::Window));
    TabCaption->setPalette(palette);

    FileSearchDlg = new QzFileDialog(QzFileDialog::Kind::Open, this);
    FileSearchDlg->setObjectName(QStringLiteral("FileSearchDlg"));
    // File names on Linux keep their letter case, so each pattern is given in both.
    FileSearchDlg->Filter = QStringLiteral("Macro files (*.mac *.MAC);;SQL scripts (*.sql *.SQL);;"
                                           "Text files (*.txt *.TXT);;All files (*)");

    // Both handlers end in the command runner: a refused input ends its click with the
    // silent abort, which must not travel through Qt's own frames.
    connect(OkButton, &QPushButton::clicked, this,
            [this] { RunCommand([this] { OkButtonClick(); }); });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button1, &QPushButton::clicked, this,
            [this] { RunCommand([this] { Button1Click(); }); });
    MacroName->setFocus();
}

TMacroEditorForm::~TMacroEditorForm() = default;

void TMacroEditorForm::OkButtonClick()
{
    const QString name = TrimBlanks(MacroName->text());
    const QString abbreviation = TrimBlanks(Abbreviation->text());
    if (name.isEmpty())
        ReportError(QStringLiteral("Macro must have a name"));
    refuseIfBadKeyPart(name, QStringLiteral("Macro name"));
    if (holdsBlank(name))
        ReportError(QStringLiteral("Macro name cannot contain embedded spaces"));
    refuseIfBadKeyPart(abbreviation, QStringLiteral("Abbreviation"));
    if (holdsBlank(abbreviation))
        ReportError(QStringLiteral("abbreviateion cannot contain embedded spaces"));
    const QString text = MacroText->Control().text();
    if (text.isEmpty())
        ReportError(QStringLiteral("No text for this macro"));
    // A file macro names one file; whatever stood on further lines would be lost.
    if (text.startsWith(u'@')) {
        qsizetype end = text.size();
        while (end > 0 && (text.at(end - 1) == u'\r' || text.at(end - 1) == u'\n'))
            --end;
        if (text.left(end).contains(u'\n') || text.left(end).contains(u'\r'))
            ReportError(QStringLiteral("A file macro is one line: \"@\" and the file name"));
    }
    accept();
}

void TMacroEditorForm::Button1Click()
{
    if (!FileSearchDlg->Execute())
        return;
    MacroText->clear();
    MacroText->Control().setText(QStringLiteral("@") + FileSearchDlg->FileName
                                 + QStringLiteral("\r\n"));
}

bool EditMacro(const QString &TabCaption, QString &MacroKey, QString &Abbreviation,
               QString &MacroText)
{
    TMacroEditorForm form(Application::instance()->ActiveForm());
    MacroEditorForm = &form;
    struct ClearGlobal
    {
        ~ClearGlobal() { MacroEditorForm = nullptr; }
    } clearGlobal;

    form.setWindowTitle(MacroKey.isEmpty() ? QStringLiteral("New macro")
                                           : QStringLiteral("Edit macro ") + MacroKey);
    form.TabCaption->setText(TabCaption);
    form.MacroName->setText(GetWord(MacroKey, 0));
    EditControl &text = form.MacroText->Control();
    text.setText(MacroText);
    const QString given = text.text();
    form.Abbreviation->setText(Abbreviation);

    if (form.exec() != QDialog::Accepted)
        return false;

    // Trimmed before they are joined: blanks around them would shift the key's words.
    Abbreviation = TrimBlanks(form.Abbreviation->text());
    MacroKey = TrimBlanks(form.MacroName->text()) + u' ' + Abbreviation;
    const QString edited = text.text();
    if (edited == given) {
        // Nothing was changed: the text goes back as it came, so a stored value that ends
        // without a line break is stored as it was.
        return true;
    }
    // Every line ends with a line break, the last one too; an empty last line is no line.
    MacroText = edited.endsWith(QStringLiteral("\r\n")) ? edited : edited + QStringLiteral("\r\n");
    return true;
}
