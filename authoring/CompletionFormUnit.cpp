#include "CompletionFormUnit.h"

#include "ui_CompletionForm.h"

#include "QzSettingsUnit.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QPalette>

TCompletionForm *CompletionForm = nullptr;

TCompletionForm::TCompletionForm(QWidget *owner)
    : QWidget(owner,
              Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , ui(std::make_unique<Ui::TCompletionForm>())
{
    ui->setupUi(this);
    KeywordDisplay = ui->KeywordDisplay;
    // The line only shows the candidate: in the window's colour, like a label.
    QPalette palette = KeywordDisplay->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    KeywordDisplay->setPalette(palette);
    CompletionForm = this;
}

TCompletionForm::~TCompletionForm()
{
    if (CompletionForm == this)
        CompletionForm = nullptr;
}

void TCompletionForm::FormClose(QObject *Sender, CloseAction &Action)
{
    Q_UNUSED(Sender);
    SettingKeys::KeywordCompletionDisplay.write(false);
    hide();
    Action = CloseAction::None;
}

void TCompletionForm::closeEvent(QCloseEvent *event)
{
    CloseAction action = CloseAction::Hide;
    FormClose(this, action);
    // The window is never destroyed by a close: completion goes on while it is hidden, and
    // View > Keyword shows the same window again.
    if (action == CloseAction::Hide)
        hide();
    event->ignore();
}

QLineEdit *KeywordDisplayControl()
{
    return CompletionForm ? CompletionForm->KeywordDisplay : nullptr;
}

QString GetKeywordText()
{
    const QLineEdit *display = KeywordDisplayControl();
    return display ? display->text() : QString();
}

void ClearKeywordText()
{
    if (QLineEdit *display = KeywordDisplayControl())
        display->clear();
}
