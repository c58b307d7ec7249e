#pragma once

#include <QDialog>
#include <QString>

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace Ui {
class TGenSQLOptsForm;
}

// The "SQL Text Options" dialog: the letter case of generated keywords and of object
// names, and whether lists of names get one name per line, with a sample statement that
// shows the choice at once.
class TGenSQLOptsForm : public QDialog
{
    Q_OBJECT

public:
    explicit TGenSQLOptsForm(QWidget *owner = nullptr);
    ~TGenSQLOptsForm() override;

    // Copies the sample that matches the check box into the preview and puts its keyword
    // lines into the keyword combo's style and its name lines into the object combo's.
    void UpdatePreview();
    // Puts preview line Line (from 0) into Style ("Uppercase", "Lowercase", "Capitalised";
    // any other leaves it). QzPreconditionFailure "Bad index value" for a line it lacks.
    void ApplyPreviewCase(int Line, const QString &Style);

    void KeywordComboChange();
    void ObjectComboChange();
    void CRInListClick();
    void OKButtonClick();
    void CancelButtonClick();

    QLabel *Label1;
    QComboBox *KeywordCombo;
    QLabel *Label2;
    QComboBox *ObjectCombo;
    QCheckBox *CRInList;
    QPlainTextEdit *Preview;
    QPlainTextEdit *WithCRs;
    QPlainTextEdit *WithoutCRs;
    QPushButton *OKButton;
    QPushButton *CancelButton;

    // The hidden sample the preview copies: WithCRs while CRInList is ticked.
    QPlainTextEdit *FSample;

private:
    std::unique_ptr<Ui::TGenSQLOptsForm> ui;
};

// The dialog while EditSQLTextOptions runs it, else null.
extern TGenSQLOptsForm *GenSQLOptsForm;

// Runs the dialog over the settings SQLKeywordCase, SQLObjectCase and CRInSQLList. True when
// it ended with OK, after all three were written (each marked modified, even unchanged);
// on Cancel nothing is written.
bool EditSQLTextOptions();
