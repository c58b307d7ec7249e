#include "EditorOptionsFormUnit.h"

#include "Application.h"
#include "QzSettingsUnit.h"
#include "QzUtilsUnit.h"

#include "ui_EditorOptionsForm.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

TEditorOptionsForm *EditorOptionsForm = nullptr;

TabUpDownControl::TabUpDownControl(QWidget *parent)
    : QAbstractSpinBox(parent)
{
    // The number stands in the edit beside; the control is its arrows only.
    lineEdit()->setReadOnly(true);
    lineEdit()->hide();
    setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    setWrapping(false);
}

void TabUpDownControl::SetRange(int minimum, int maximum)
{
    FMinimum = minimum;
    FMaximum = maximum;
}

int TabUpDownControl::Position() const
{
    // toInt gives 0 for text it can't parse, so from such text one step up gives 1 with the range
    // 1 to 8.
    return FEdit ? FEdit->text().trimmed().toInt() : 0;
}

void TabUpDownControl::stepBy(int steps)
{
    if (!FEdit)
        return;
    // A number outside the range steps back into it, at the nearer end or inside.
    const int position = qBound(FMinimum, Position() + steps, FMaximum);
    // With the range 1 to 8, an edit holding 12 goes to 8 on one step down, since 11 is cut to 8.
    FEdit->setText(QString::number(position));
}

QAbstractSpinBox::StepEnabled TabUpDownControl::stepEnabled() const
{
    StepEnabled enabled = StepNone;
    if (!FEdit)
        return enabled;
    // The two tests are separate, so a number beyond one end still leaves the arrow that leads
    // back: 12 enables down only, 0 up only.
    const int position = Position();
    if (position < FMaximum)
        enabled |= StepUpEnabled;
    if (position > FMinimum)
        enabled |= StepDownEnabled;
    return enabled;
}

TEditorOptionsForm::TEditorOptionsForm(QWidget *parent)
    : QDialog(parent,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                  | Qt::WindowCloseButtonHint)
    , ui(std::make_unique<Ui::TEditorOptionsForm>())
{
    ui->setupUi(this);
    TabSizeEdit = ui->TabSizeEdit;
    TabUpDown = ui->TabUpDown;
    AutoIndentCheck = ui->AutoIndentCheck;
    SQLCompletionCheck = ui->SQLCompletionCheck;
    AbbCheck = ui->AbbCheck;
    Button1 = ui->Button1;
    Button2 = ui->Button2;
    TabUpDown->Associate(TabSizeEdit);
    TabUpDown->SetRange(1, 8);
}

TEditorOptionsForm::~TEditorOptionsForm() = default;

void TEditorOptionsForm::ReadSettings()
{
    AbbCheck->setChecked(SettingKeys::Abbreviations.read());
    SQLCompletionCheck->setChecked(SettingKeys::KeywordCompletion.read());
    AutoIndentCheck->setChecked(SettingKeys::AutoIndent.read());
    TabSizeEdit->setText(SettingKeys::TabSize.setting()->GetValue());
}

void TEditorOptionsForm::WriteSettings() const
{
    SettingKeys::Abbreviations.write(AbbCheck->isChecked());
    SettingKeys::KeywordCompletion.write(SQLCompletionCheck->isChecked());
    SettingKeys::AutoIndent.write(AutoIndentCheck->isChecked());
    SettingKeys::TabSize.setting()->SetValue(TabSizeEdit->text());
}

bool EditorOptionsDialog()
{
    QWidget *owner = Application::instance() ? Application::instance()->ActiveForm() : nullptr;
    const auto form = std::make_unique<TEditorOptionsForm>(owner);
    EditorOptionsForm = form.get();
    struct Forget
    {
        // Declared after form, this guard is destroyed before it, so the global pointer is cleared
        // while the dialog still exists, also when an exception leaves the function.
        ~Forget() { EditorOptionsForm = nullptr; }
    } forget;
    form->ReadSettings();
    if (form->exec() != QDialog::Accepted)
        return false;
    form->WriteSettings();
    return true;
}
