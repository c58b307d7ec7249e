#pragma once

#include <QDialog>
#include <QString>

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QzStatusBar;

namespace Ui {
class TRenameMacroForm;
}

// The modal "Rename Macro" dialog: a macro's present key and the new key to give it. OK
// checks the new key and shows what is wrong on the dialog's own status bar.
class TRenameMacroForm : public QDialog
{
    Q_OBJECT

public:
    explicit TRenameMacroForm(QWidget *parent = nullptr);
    ~TRenameMacroForm() override;

    void Button1Click();

    QLabel *Label1;
    QLineEdit *CurrentName;
    QLabel *Label2;
    QLineEdit *NewName;
    QPushButton *Button1;
    QPushButton *Button2;
    QzStatusBar *Status;

private:
    std::unique_ptr<Ui::TRenameMacroForm> ui;
};

// The dialog while RenameMacroDialog runs it, else null.
extern TRenameMacroForm *RenameMacroForm;

// Asks for a new key for the macro CurrentName. NewName receives the new key, trimmed,
// whatever the outcome; True when the dialog ended with OK.
bool RenameMacroDialog(const QString &CurrentName, QString &NewName);

// Why a macro name, abbreviation or key cannot be stored, or empty text when it can: the
// characters that would move the split of a MACROS.INI line or of an abbreviation's target
// (":", "=", "[", "]") and line breaks. What names the text in the message.
QString MacroKeyProblem(const QString &Text, const QString &What);
