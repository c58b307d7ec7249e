#pragma once

#include <QAbstractSpinBox>
#include <QDialog>

#include <memory>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace Ui {
class TEditorOptionsForm;
}

// The arrows beside a read-only edit that hold a number: each step changes the edit's
// number by one within a range and stops at its ends. The edit keeps whatever text it was
// given, in the range or not, until an arrow is used, so that a value the user never
// touched goes back as it came.
class TabUpDownControl : public QAbstractSpinBox
{
    Q_OBJECT

public:
    explicit TabUpDownControl(QWidget *parent = nullptr);

    void Associate(QLineEdit *edit) { FEdit = edit; }
    int Minimum() const { return FMinimum; }
    int Maximum() const { return FMaximum; }
    void SetRange(int minimum, int maximum);

    void stepBy(int steps) override;

protected:
    StepEnabled stepEnabled() const override;

private:
    // The edit's number; text that is no number counts as 0.
    int Position() const;

    QLineEdit *FEdit = nullptr;
    int FMinimum = 1;
    int FMaximum = 8;
};

// The editor options dialog over the settings TabSize, AutoIndent, KeywordCompletion and
// Abbreviations.
class TEditorOptionsForm : public QDialog
{
    Q_OBJECT

public:
    explicit TEditorOptionsForm(QWidget *parent = nullptr);
    ~TEditorOptionsForm() override;

    // The controls from the settings, and the settings from the controls.
    void ReadSettings();
    void WriteSettings() const;

    QLineEdit *TabSizeEdit = nullptr;
    TabUpDownControl *TabUpDown = nullptr;
    QCheckBox *AutoIndentCheck = nullptr;
    QCheckBox *SQLCompletionCheck = nullptr;
    QCheckBox *AbbCheck = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *Button2 = nullptr;

private:
    std::unique_ptr<Ui::TEditorOptionsForm> ui;
};

// Runs the dialog over the active window. True when it ended with OK, after every one of
// the four settings has been written (and so marked modified), changed or not; any other
// end leaves the settings as they were. The caller applies them.
bool EditorOptionsDialog();

// The dialog while EditorOptionsDialog shows it, for tests that drive it; else none.
extern TEditorOptionsForm *EditorOptionsForm;
