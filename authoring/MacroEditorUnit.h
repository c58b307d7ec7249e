#pragma once

#include <QDialog>
#include <QString>

#include <memory>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QzCodeEditor;
class QzFileDialog;
class QzStatusBar;

namespace Ui {
class TMacroEditorForm;
}

// The modal macro editor: the name, the abbreviation and the text of a new or an existing
// macro, or a file macro chosen with the File button. OK checks the input and shows what is
// wrong on the dialog's own status bar; the dialog stays open until the input passes.
class TMacroEditorForm : public QDialog
{
    Q_OBJECT

public:
    explicit TMacroEditorForm(QWidget *parent = nullptr);
    ~TMacroEditorForm() override;

    void OkButtonClick();
    void Button1Click();

    QFrame *Panel1;
    QLabel *Label1;
    QLineEdit *TabCaption;
    QLabel *Label2;
    QLineEdit *MacroName;
    QLabel *Label3;
    QLineEdit *Abbreviation;
    QFrame *Panel3;
    QzCodeEditor *MacroText;
    QFrame *Panel2;
    QPushButton *OkButton;
    QPushButton *CancelButton;
    QPushButton *Button1;
    QzStatusBar *QzStatusBar1;
    QzFileDialog *FileSearchDlg;

private:
    std::unique_ptr<Ui::TMacroEditorForm> ui;
};

// The dialog while EditMacro runs it, else null.
extern TMacroEditorForm *MacroEditorForm;

// Edits a macro of the tab captioned TabCaption; an empty MacroKey makes a new one. On OK
// (True) Abbreviation is the abbreviation trimmed, MacroKey the trimmed name, one blank and
// that abbreviation, and MacroText the text with a line break after every line; a text left
// as it was given comes back exactly as given. On Cancel nothing changes.
bool EditMacro(const QString &TabCaption, QString &MacroKey, QString &Abbreviation,
               QString &MacroText);
