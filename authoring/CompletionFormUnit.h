#pragma once

#include <QString>
#include <QWidget>

#include <memory>

class QCloseEvent;
class QLineEdit;

namespace Ui {
class TCompletionForm;
}

// The keyword window "SQL Keyword": a small stay-on-top tool window whose one read-only
// line shows the keyword candidate of the typing. Closing it only hides it.
class TCompletionForm : public QWidget
{
    Q_OBJECT

public:
    // What becomes of a window that is asked to close.
    enum class CloseAction { None, Hide };

    // Becomes the window that CompletionForm names.
    explicit TCompletionForm(QWidget *owner = nullptr);
    ~TCompletionForm() override;

    // Stores KeywordCompletionDisplay as False and hides the window; the window stays.
    void FormClose(QObject *Sender, CloseAction &Action);

    QLineEdit *KeywordDisplay;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    std::unique_ptr<Ui::TCompletionForm> ui;
};

// The one keyword window, or null while there is none.
extern TCompletionForm *CompletionForm;

// The keyword window's line; null without a window.
QLineEdit *KeywordDisplayControl();
// The line's text: the pending candidate, or empty (also without a window).
QString GetKeywordText();
// Empties the line.
void ClearKeywordText();
