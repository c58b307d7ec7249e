#include "AboutBoxUnit.h"

#include "Application.h"

#include "ui_AboutBox.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QScreen>

namespace {

QFont TitleFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(27);
    font.setBold(true);
    font.setItalic(true);
    return font;
}

void SetTextColour(QLabel *label, const QColor &colour)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    // The shadow shows through: neither label paints a background of its own.
    label->setAutoFillBackground(false);
}

} // namespace

TAboutBox::TAboutBox(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::TAboutBox>())
{
    ui->setupUi(this);
    Label1 = ui->Label1;
    Label2 = ui->Label2;
    Button1 = ui->Button1;

    Label1->setFont(TitleFont());
    Label2->setFont(TitleFont());
    SetTextColour(Label1, Qt::black);
    SetTextColour(Label2, Qt::yellow);
    // Label1 is the shadow: 3 pixels right of and 2 below the text, and beneath it.
    Label1->move(Label2->pos() + QPoint(3, 2));
    Label1->lower();

    // A fixed border with only the system menu's close box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(size());
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
}

TAboutBox::~TAboutBox() = default;

void TAboutBox::keyPressEvent(QKeyEvent *event)
{
    // Ok is the cancel button as well: Escape presses it, and the box ends as with Ok.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        Button1->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TAboutBox::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void ShowAboutBox()
{
    QWidget *owner = Application::instance() ? Application::instance()->ActiveForm() : nullptr;
    TAboutBox box(owner);
    box.exec();
}
