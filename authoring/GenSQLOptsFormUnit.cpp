#include "GenSQLOptsFormUnit.h"

#include "ui_GenSQLOptsForm.h"

#include "Application.h"
#include "QzSettingsUnit.h"
#include "QzUtilsUnit.h"
#include "SQLKeywordUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>

TGenSQLOptsForm *GenSQLOptsForm = nullptr;

namespace {

// Which lines of each sample hold keywords; the others hold names.
constexpr int WithCRsKeywordLines[] = {0, 3, 5};
constexpr int WithCRsNameLines[] = {1, 2, 4, 6};
constexpr int WithoutCRsKeywordLines[] = {0, 2, 4};
constexpr int WithoutCRsNameLines[] = {1, 3, 5};

// Courier New where it is installed, else the desktop's fixed-pitch font: the sample's
// indentation only reads right in a fixed pitch.
QFont previewFont()
{
    QFont font(QStringLiteral("Courier New"));
    font.setPixelSize(13);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    if (!HasGlyphsOfOneWidth(font)) {
        QFont fixed = FixedPitchFont(10);
        fixed.setPixelSize(13);
        return fixed;
    }
    return font;
}

} // namespace

TGenSQLOptsForm::TGenSQLOptsForm(QWidget *owner)
    : QDialog(owner,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                  | Qt::WindowCloseButtonHint)
    , ui(std::make_unique<Ui::TGenSQLOptsForm>())
{
    ui->setupUi(this);
    Label1 = ui->Label1;
    KeywordCombo = ui->KeywordCombo;
    Label2 = ui->Label2;
    ObjectCombo = ui->ObjectCombo;
    CRInList = ui->CRInList;
    Preview = ui->Preview;
    WithCRs = ui->WithCRs;
    WithoutCRs = ui->WithoutCRs;
    OKButton = ui->OKButton;
    CancelButton = ui->CancelButton;
    // Set before the handlers are connected, because UpdatePreview follows this pointer without a
    // null check.
    FSample = WithoutCRs;

    Preview->setFont(previewFont());
    QPalette palette = Preview->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    palette.setColor(QPalette::Text, Qt::black);
    Preview->setPalette(palette);
    // A combo shows no style until one is chosen, as for a setting that names none.
    KeywordCombo->setCurrentIndex(-1);
    ObjectCombo->setCurrentIndex(-1);

    // A user's choice only: selecting the setting's item from code fires nothing.
    connect(KeywordCombo, &QComboBox::activated, this, &TGenSQLOptsForm::KeywordComboChange);
    connect(ObjectCombo, &QComboBox::activated, this, &TGenSQLOptsForm::ObjectComboChange);
    // Ticking the box from code runs the handler too, as a click does.
    connect(CRInList, &QCheckBox::toggled, this, &TGenSQLOptsForm::CRInListClick);
    connect(OKButton, &QPushButton::clicked, this, &TGenSQLOptsForm::OKButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, &TGenSQLOptsForm::CancelButtonClick);

    // Centres on the available area: 1920 by 1040 at the origin and a 400 by 300 form give (959,
    // 519) less (200, 150), so (759, 369).
    if (const QScreen *display = screen() ? screen() : QGuiApplication::primaryScreen()) {
        const QRect area = display->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
}

// Defined here, where the Ui class is complete, as unique_ptr needs to delete it.
TGenSQLOptsForm::~TGenSQLOptsForm() = default;

void TGenSQLOptsForm::UpdatePreview()
{
    // Starting again from the untouched sample drops the previous styling, so a style that changes
    // nothing shows the sample's own letters.
    Preview->setPlainText(FSample->toPlainText());
    const bool withBreaks = FSample == WithCRs;
    const QString keywordStyle = KeywordCombo->currentText();
    const QString objectStyle = ObjectCombo->currentText();
    if (withBreaks) {
        for (int line : WithCRsKeywordLines)
            ApplyPreviewCase(line, keywordStyle);
        for (int line : WithCRsNameLines)
            ApplyPreviewCase(line, objectStyle);
    } else {
        for (int line : WithoutCRsKeywordLines)
            ApplyPreviewCase(line, keywordStyle);
        for (int line : WithoutCRsNameLines)
            ApplyPreviewCase(line, objectStyle);
    }
}

void TGenSQLOptsForm::ApplyPreviewCase(int Line, const QString &Style)
{
    QTextDocument *document = Preview->document();
    Precondition(Line >= 0 && Line < document->blockCount(), QStringLiteral("Bad index value"));
    const QTextBlock block = document->findBlockByNumber(Line);
    const QString text = block.text();
    const QString styled = ApplyCaseStyle(text, Style);
    if (styled == text)
        return;
    QTextCursor cursor(block);
    // The selection stops before the block's end mark, so the line count stays the same and the
    // later line numbers still fit.
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText(styled);
}

void TGenSQLOptsForm::KeywordComboChange()
{
    UpdatePreview();
}

void TGenSQLOptsForm::ObjectComboChange()
{
    UpdatePreview();
}

void TGenSQLOptsForm::CRInListClick()
{
    FSample = CRInList->isChecked() ? WithCRs : WithoutCRs;
    UpdatePreview();
}

void TGenSQLOptsForm::OKButtonClick()
{
    accept();
}

void TGenSQLOptsForm::CancelButtonClick()
{
    reject();
}

bool EditSQLTextOptions()
{
    TGenSQLOptsForm form(Application::instance()->ActiveForm());
    GenSQLOptsForm = &form;
    struct ClearGlobal
    {
        ~ClearGlobal() { GenSQLOptsForm = nullptr; }
    } clearGlobal;

    if (SettingKeys::CRInSQLList.read())
        form.CRInList->setChecked(true);
    form.FSample = form.CRInList->isChecked() ? form.WithCRs : form.WithoutCRs;
    SelectComboItem(form.KeywordCombo, SettingKeys::SQLKeywordCase.read());
    form.UpdatePreview();
    SelectComboItem(form.ObjectCombo, SettingKeys::SQLObjectCase.read());
    form.UpdatePreview();

    if (form.exec() != QDialog::Accepted)
        return false;

    SettingKeys::SQLKeywordCase.write(form.KeywordCombo->currentText());
    SettingKeys::SQLObjectCase.write(form.ObjectCombo->currentText());
    SettingKeys::CRInSQLList.write(form.CRInList->isChecked());
    return true;
}
