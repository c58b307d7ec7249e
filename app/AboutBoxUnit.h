#pragma once

#include <QDialog>

#include <memory>

class QKeyEvent;
class QLabel;
class QPushButton;
class QShowEvent;

namespace Ui {
class TAboutBox;
}

// The about box: the program's name and version in yellow over a black shadow, and one
// button, "Ok", that Enter and Escape press too.
class TAboutBox : public QDialog
{
    Q_OBJECT

public:
    explicit TAboutBox(QWidget *parent = nullptr);
    ~TAboutBox() override;

    QLabel *Label1 = nullptr; // the shadow, beneath
    QLabel *Label2 = nullptr; // the yellow text
    QPushButton *Button1 = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    std::unique_ptr<Ui::TAboutBox> ui;
};

// Shows the about box over the active window until the user closes it.
void ShowAboutBox();
