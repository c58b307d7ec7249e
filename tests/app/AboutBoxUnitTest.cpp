/*
 * Checks how the about box is built, without showing it, and then that a button click and two keys
 * each close it as accepted. The second test arms a ModalDialogDriver before it calls
 * ShowAboutBox, because the step runs from a timer while the dialog is open.
 */
#include "AboutBoxUnit.h"

#include "AppTestFolder.h"
#include "ModalDialogDriver.h"

#include <QLabel>
#include <QPalette>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>

namespace {

TEST(AboutBox, ShowsTheVersionInYellowOverItsShadow)
{
    TAboutBox box;
    EXPECT_EQ(box.windowTitle(), "About Quillbrook");
    EXPECT_EQ(box.Label2->text(), "Quillbrook Version 1.2");
    EXPECT_EQ(box.Label1->text(), "Quillbrook Version 1.2");
    EXPECT_EQ(box.Label2->palette().color(QPalette::WindowText), QColor(Qt::yellow));
    EXPECT_EQ(box.Label1->palette().color(QPalette::WindowText), QColor(Qt::black));
    const QFont font = box.Label2->font();
    EXPECT_EQ(font.pixelSize(), 27);
    EXPECT_TRUE(font.bold());
    EXPECT_TRUE(font.italic());
    // The shadow lies 3 pixels right of and 2 below the yellow text: text at (10, 10) puts it at
    // (13, 12).
    EXPECT_EQ(box.Label1->pos(), box.Label2->pos() + QPoint(3, 2));
    // Siblings paint in the order of their parent's children: the shadow comes first.
    const QObjectList children = box.children();
    EXPECT_LT(children.indexOf(box.Label1), children.indexOf(box.Label2));
    EXPECT_EQ(box.Button1->text(), "Ok");
    EXPECT_TRUE(box.Button1->isDefault());
    EXPECT_TRUE(box.Button1->font().bold());
    EXPECT_EQ(box.minimumSize(), box.maximumSize()) << "a fixed border";
}

TEST(AboutBox, ClosesWithOkEnterOrEscape)
{
    AppTestFolder folder;
    using Step = std::function<void(TAboutBox &)>;
    const struct
    {
        const char *name;
        Step step;
    } cases[] = {
        {"Ok",
         [](TAboutBox &box) {
             QTest::mouseClick(box.Button1, Qt::LeftButton);
         }},
        {"Enter",
         [](TAboutBox &box) {
             QTest::keyClick(&box, Qt::Key_Return);
         }},
        {"Escape",
         [](TAboutBox &box) {
             QTest::keyClick(&box, Qt::Key_Escape);
         }},
    };
    for (const auto &c : cases) {
        // Neither Rejected (0) nor Accepted (1), so a finished signal that never came cannot pass
        // for a result.
        int result = -1;
        ModalDialogDriver<TAboutBox> driver([&](TAboutBox &box) {
            EXPECT_TRUE(box.isModal()) << c.name;
            QObject::connect(&box, &QDialog::finished, [&result](int r) { result = r; });
            c.step(box);
        });
        ShowAboutBox();
        EXPECT_TRUE(driver.dialogShown()) << c.name;
        // Holds for Escape too, where a plain QDialog would finish as Rejected. A dialog rejected
        // by the driver's watchdog fails here as well.
        EXPECT_EQ(result, QDialog::Accepted) << c.name;
    }
}

} // namespace
