/*
 * Checks a panel that divides its area between two child widgets with a movable bar, by comparing
 * pane, bar and drag line geometry with exact pixel values. Most tests start from one fixture: a
 * panel of 200 by 100 with a bar of 3 pixels at position 100, so the second pane starts at 103 and
 * is 97 wide. A handler on the panel counts reported moves, which tells an assigned position from
 * a mere rearrangement. Two tables of cases cover clamping and refused controls, and the last
 * tests drive the bar with simulated mouse events.
 */
#include "QzSplitPanelUnit.h"

#include "Exception.h"
#include "UserDialogs.h"

#include <QFrame>
#include <QImage>
#include <QPalette>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <ostream>

namespace {

// A shown form holding a split panel "MainPane" of 200 by 100 pixels, with the two child
// widgets "Edit1" and "Edit2" on it and a widget "Other" beside it on the form.
class SplitPanelFixture : public ::testing::Test
{
protected:
    // The order matters: the edits are made as children of the panel before they are assigned,
    // since a control that is not its child is refused. The move handler comes last, so the
    // position set here is not counted and a test starts with moves at 0.
    void SetUp() override
    {
        form.setObjectName(QStringLiteral("Form1"));
        form.resize(400, 300);
        panel = new QzSplitPanel(&form);
        panel->setObjectName(QStringLiteral("MainPane"));
        panel->setGeometry(0, 0, 200, 100);
        edit1 = new QWidget(panel);
        edit1->setObjectName(QStringLiteral("Edit1"));
        edit2 = new QWidget(panel);
        edit2->setObjectName(QStringLiteral("Edit2"));
        other = new QWidget(&form);
        other->setObjectName(QStringLiteral("Other"));
        form.show();
        // A failed assertion in SetUp keeps the test body from running. The form has to be on
        // screen because isVisible and events sent through its window depend on that.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        panel->setSplitterPosition(100);
        panel->setControlA(edit1);
        panel->setControlB(edit2);
        panel->OnSplitterMove = [this](QObject *sender) {
            EXPECT_EQ(sender, panel);
            ++moves;
        };
    }

    // Puts the bar halfway down the height of 100. The type goes first so that the position is
    // measured against the height, and the count is reset because assigning a position calls the
    // move handler.
    void makeHorizontal()
    {
        panel->setSplitterType(stHorizontal);
        panel->setSplitterPosition(50);
        moves = 0;
    }

    // The form owns the panel and the widgets through their Qt parents and deletes them with the
    // fixture, so the raw pointers below need no cleanup. A test may still delete one earlier, as
    // Qt then takes it off its parent.
    QWidget form;
    QzSplitPanel *panel = nullptr;
    QWidget *edit1 = nullptr;
    QWidget *edit2 = nullptr;
    QWidget *other = nullptr;
    int moves = 0;
};

// One row of the clamping table: the position assigned, the position read back and the resulting
// panes as x, y, width and height within the panel.
struct ClampCase
{
    const char *name;
    QzSplitterType type;
    int assigned;
    int position;
    QRect paneA;
    QRect paneB;
};

// GoogleTest finds this function because it sits in the namespace of its argument type. Without it
// a failed case would be printed as raw bytes instead of by its name.
void PrintTo(const ClampCase &c, std::ostream *os)
{
    *os << c.name;
}

// The upper limit is the panel's extent less the bar less one pixel for pane B: 200 - 3 - 1 = 196
// across, 100 - 3 - 1 = 96 down. Pane B starts 3 after the position and takes the rest, so
// position 50 gives x 53 and width 147. A negative value becomes 0, which leaves pane A no width.
const ClampCase clampCases[] = {
    {"VerticalNegativeGivesZero", stVertical, -5, 0, {0, 0, 0, 100}, {3, 0, 197, 100}},
    {"VerticalInside", stVertical, 50, 50, {0, 0, 50, 100}, {53, 0, 147, 100}},
    {"VerticalBeyondKeepsAStripOfB", stVertical, 500, 196, {0, 0, 196, 100}, {199, 0, 1, 100}},
    {"HorizontalInside", stHorizontal, 30, 30, {0, 0, 200, 30}, {0, 33, 200, 67}},
    {"HorizontalClampsToTheHeight", stHorizontal, 500, 96, {0, 0, 200, 96}, {0, 99, 200, 1}},
};

class SplitPanelClamp : public SplitPanelFixture, public ::testing::WithParamInterface<ClampCase>
{
};

} // namespace

TEST_P(SplitPanelClamp, PositionIsClampedAndPanesFollowTheBar)
{
    const ClampCase &c = GetParam();
    // The type must be set before the position, because the limit depends on it and a change of
    // type does not clamp again. The other way round, 500 would stop at 196 and stay there on a
    // panel only 100 high.
    panel->setSplitterType(c.type);
    panel->setSplitterPosition(c.assigned);
    EXPECT_EQ(panel->SplitterPosition(), c.position);
    EXPECT_EQ(edit1->geometry(), c.paneA);
    EXPECT_EQ(edit2->geometry(), c.paneB);
    const QRect bar
        = c.type == stVertical ? QRect(c.position, 0, 3, 100) : QRect(0, c.position, 200, 3);
    EXPECT_EQ(panel->Splitter()->geometry(), bar);
    EXPECT_EQ(panel->Splitter()->cursor().shape(),
              c.type == stVertical ? Qt::SplitHCursor : Qt::SplitVCursor);
}

// The returned text becomes part of the test's name, so the names in the table must be unique and
// free of blanks and dashes.
INSTANTIATE_TEST_SUITE_P(Cases, SplitPanelClamp, ::testing::ValuesIn(clampCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(SplitPanel, ANewPanelShowsBothPanesWithTheBarInTheMiddle)
{
    QWidget form;
    form.resize(300, 200);
    QzSplitPanel panel(&form);
    EXPECT_EQ(panel.SplitterType(), stVertical);
    EXPECT_EQ(panel.SplitterWidth(), 3);
    EXPECT_EQ(panel.DisplayPanes(), ptBoth);
    EXPECT_EQ(panel.SplitterPosition(), panel.width() / 2);
    EXPECT_EQ(panel.ControlA(), nullptr);
    EXPECT_EQ(panel.ControlB(), nullptr);
    // The form is not shown here, so isVisible would be false for both widgets. isHidden reports
    // whether the widget itself is hidden, which tells the bar from the drag line.
    EXPECT_FALSE(panel.Splitter()->isHidden());
    EXPECT_TRUE(panel.DragLine()->isHidden());
}

TEST_F(SplitPanelFixture, DisplayPanesHidesOnlyTheBarAndKeepsAStripOfTheOtherPane)
{
    panel->setSplitterPosition(30);
    moves = 0;

    panel->setDisplayPanes(ptCtrlAOnly);
    EXPECT_EQ(panel->SplitterPosition(), 196);
    EXPECT_TRUE(panel->Splitter()->isHidden());
    EXPECT_EQ(edit2->geometry(), QRect(199, 0, 1, 100));
    EXPECT_TRUE(edit2->isVisible());

    // This mode uses position 1, not 0, so pane A keeps one pixel. The hidden bar still takes up
    // its 3 pixels, which puts pane B at 1 + 3 = 4.
    panel->setDisplayPanes(ptCtrlBOnly);
    EXPECT_EQ(panel->SplitterPosition(), 1);
    EXPECT_TRUE(panel->Splitter()->isHidden());
    EXPECT_EQ(edit1->geometry(), QRect(0, 0, 1, 100));
    EXPECT_EQ(edit2->geometry(), QRect(4, 0, 196, 100));

    // Returning to both panes centres the bar at 200 / 2 = 100 and does not bring back the earlier
    // 30. The three mode changes reported one move each.
    panel->setDisplayPanes(ptBoth);
    EXPECT_EQ(panel->SplitterPosition(), 100);
    EXPECT_FALSE(panel->Splitter()->isHidden());
    EXPECT_EQ(moves, 3);

    // The same mode again changes nothing, not even a position the user chose since.
    panel->setSplitterPosition(40);
    panel->setDisplayPanes(ptBoth);
    EXPECT_EQ(panel->SplitterPosition(), 40);
    EXPECT_EQ(moves, 4);
}

TEST_F(SplitPanelFixture, EditorOnlyOnAHorizontalPanelCountsTheHeight)
{
    makeHorizontal();
    panel->setDisplayPanes(ptCtrlAOnly);
    EXPECT_EQ(panel->SplitterPosition(), 96);
    EXPECT_EQ(edit1->geometry(), QRect(0, 0, 200, 96));
    EXPECT_EQ(edit2->geometry(), QRect(0, 99, 200, 1));
}

TEST_F(SplitPanelFixture, SplitterWidthOutOfRangeIsIgnored)
{
    // Zero, a negative value and the panel's full width of 200 are dropped without an error, and
    // the old width stays.
    panel->setSplitterWidth(0);
    EXPECT_EQ(panel->SplitterWidth(), 3);
    panel->setSplitterWidth(200);
    EXPECT_EQ(panel->SplitterWidth(), 3);
    panel->setSplitterWidth(-1);
    EXPECT_EQ(panel->SplitterWidth(), 3);

    // A valid width leaves the bar's left edge at 100 and takes the room from pane B: it starts at
    // 100 + 10 = 110 and keeps 90. The position is unchanged, so no move is reported.
    panel->setSplitterWidth(10);
    EXPECT_EQ(panel->SplitterWidth(), 10);
    EXPECT_EQ(panel->Splitter()->geometry(), QRect(100, 0, 10, 100));
    EXPECT_EQ(edit2->geometry(), QRect(110, 0, 90, 100));
    EXPECT_EQ(moves, 0);
}

TEST_F(SplitPanelFixture, SplitterWidthIsMeasuredAgainstTheWidthAlsoWhenHorizontal)
{
    makeHorizontal();
    panel->setSplitterWidth(150); // wider than the panel is high, narrower than it is wide
    EXPECT_EQ(panel->SplitterWidth(), 150);
    panel->setSplitterWidth(200);
    EXPECT_EQ(panel->SplitterWidth(), 150);
}

TEST_F(SplitPanelFixture, ResizeKeepsTheStoredPositionUntilTheNextAssignment)
{
    // Pane A keeps its 100 pixels and pane B takes the whole gain: 300 - 103 = 197.
    panel->resize(300, 100);
    EXPECT_EQ(edit1->geometry(), QRect(0, 0, 100, 100));
    EXPECT_EQ(edit2->geometry(), QRect(103, 0, 197, 100));

    panel->resize(60, 100);
    EXPECT_EQ(panel->SplitterPosition(), 100);
    EXPECT_EQ(moves, 0);

    // Assigning the stored value is not a null operation: it is clamped against the present width,
    // 60 - 3 - 1 = 56, and reported as a move.
    panel->setSplitterPosition(panel->SplitterPosition());
    EXPECT_EQ(panel->SplitterPosition(), 56);
    EXPECT_EQ(moves, 1);
}

TEST_F(SplitPanelFixture, APanelNarrowerThanTheBarGetsANegativePosition)
{
    panel->resize(2, 100);
    // The upper limit wins over the lower one: 2 - 3 - 1 = -2 is kept and not raised to 0. Only
    // the pane's width is held at 0.
    panel->setSplitterPosition(10);
    EXPECT_EQ(panel->SplitterPosition(), -2);
    EXPECT_EQ(edit1->width(), 0);
}

TEST_F(SplitPanelFixture, ChangingTheTypeRearrangesWithoutClamping)
{
    panel->setSplitterType(stHorizontal);
    EXPECT_EQ(panel->SplitterPosition(), 100); // below the bottom edge: not clamped again
    EXPECT_EQ(panel->Splitter()->geometry(), QRect(0, 100, 200, 3));
    EXPECT_EQ(edit1->geometry(), QRect(0, 0, 200, 100));
    EXPECT_EQ(moves, 0);
}

TEST_F(SplitPanelFixture, LoadedAppliesTheStoredPositionUnderTheFinalType)
{
    // As a form description sets it: the position under the type the panel had before.
    QzSplitPanel loaded(&form);
    loaded.setGeometry(0, 0, 200, 100);
    loaded.setSplitterPosition(150);
    loaded.setSplitterType(stHorizontal);
    int loadedMoves = 0;
    loaded.OnSplitterMove = [&](QObject *) {
        ++loadedMoves;
    };
    // 150 was within the limit for a width of 200 but is too large for a height of 100. Loaded
    // assigns it once more, which clamps it to 96 and reports the one move counted here.
    loaded.Loaded();
    EXPECT_EQ(loaded.SplitterPosition(), 96);
    EXPECT_EQ(loadedMoves, 1);
}

namespace {

enum class Pane { A, B };

struct AttachCase
{
    const char *name;
    Pane pane;
    // Which control the pane is given: "Edit1" (ControlA), "Edit2" (ControlB), "self",
    // "Other" (not a child of the panel) or "bar".
    const char *control;
    const char *message;
};

void PrintTo(const AttachCase &c, std::ostream *os)
{
    *os << c.name;
}

// A control in use is refused for either pane, even for the one it already fills. The texts are
// built from object names, and the panel's own bar is treated like a foreign control.
const AttachCase attachCases[] = {
    {"ControlAOfBAlreadyAttached", Pane::B, "Edit1", "Edit1 already attached"},
    {"ControlAAgainAlreadyAttached", Pane::A, "Edit1", "Edit1 already attached"},
    {"ControlBOfAAlreadyAttached", Pane::A, "Edit2", "Edit2 already attached"},
    {"PanelItselfRefused", Pane::A, "self", "Cannot add to self"},
    {"ForeignControlNotOwned", Pane::B, "Other", "Other not owned by MainPane"},
    {"OwnBarNotAPane", Pane::A, "bar", " not owned by MainPane"},
};

class SplitPanelAttach : public SplitPanelFixture, public ::testing::WithParamInterface<AttachCase>
{
};

} // namespace

TEST_P(SplitPanelAttach, RefusedControlIsReportedAndAborts)
{
    const AttachCase &c = GetParam();
    const QString control = QString::fromLatin1(c.control);
    QWidget *widget = control == "self" ? panel
        : control == "bar"              ? panel->Splitter()
        : control == "Edit1"            ? edit1
        : control == "Edit2"            ? edit2
                                        : other;
    // The scripted dialogs must be in place before the assignment, because a refusal shows a
    // message as well as throwing EAbort.
    ScopedScriptedDialogs dialogs;
    if (c.pane == Pane::A)
        EXPECT_THROW(panel->setControlA(widget), EAbort);
    else
        EXPECT_THROW(panel->setControlB(widget), EAbort);
    // This has to be a fatal check, since the next lines read element 0 of the list.
    ASSERT_EQ(dialogs->shown.size(), 1u);
    EXPECT_EQ(dialogs->shown[0].caption, "Qz Component: MainPane");
    EXPECT_EQ(dialogs->shown[0].text, QString::fromLatin1(c.message));
    EXPECT_EQ(panel->ControlA(), edit1);
    EXPECT_EQ(panel->ControlB(), edit2);
}

INSTANTIATE_TEST_SUITE_P(Cases, SplitPanelAttach, ::testing::ValuesIn(attachCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(SplitPanelFixture, AssigningNoneEmptiesThePaneAndANewChildIsArranged)
{
    // Null is accepted without a message and frees the pane for another child. The new child is
    // arranged on assignment, with no need to set the position again.
    panel->setControlB(nullptr);
    EXPECT_EQ(panel->ControlB(), nullptr);
    auto *edit3 = new QWidget(panel);
    panel->setControlB(edit3);
    EXPECT_EQ(panel->ControlB(), edit3);
    EXPECT_EQ(edit3->geometry(), QRect(103, 0, 97, 100));
}

TEST_F(SplitPanelFixture, AFreedPaneIsForgottenWithoutARearrangement)
{
    // The widget goes without any call to the panel, which must still drop its pointer. Otherwise
    // the later position change would arrange a widget that no longer exists.
    delete edit1;
    EXPECT_EQ(panel->ControlA(), nullptr);
    EXPECT_EQ(edit2->geometry(), QRect(103, 0, 97, 100));
    panel->setSplitterPosition(20);
    EXPECT_EQ(edit2->geometry(), QRect(23, 0, 177, 100));
}

TEST_F(SplitPanelFixture, DraggingTheBarShowsALineAndMovesTheBarOnRelease)
{
    // Mouse points are relative to the bar, which stays at 100 during the drag, so the line lies
    // at 100 plus the mouse x. The point of the press is not subtracted: -40 gives 60 although the
    // press was at 1.
    QFrame *bar = panel->Splitter();
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(1, 50));
    EXPECT_TRUE(panel->Dragging());
    EXPECT_TRUE(panel->DragLine()->isHidden());

    // Bar coordinates: 40 pixels left of the bar's left edge is panel x 60.
    QTest::mouseMove(bar, QPoint(-40, 50));
    EXPECT_FALSE(panel->DragLine()->isHidden());
    EXPECT_EQ(panel->DragLine()->geometry(), QRect(60, 0, 1, 100));
    QTest::mouseMove(bar, QPoint(-70, 20));
    EXPECT_EQ(panel->DragLine()->geometry(), QRect(30, 0, 1, 100));
    EXPECT_EQ(panel->SplitterPosition(), 100);
    EXPECT_EQ(moves, 0);

    // Only the release assigns the position, 100 - 70 = 30, so a whole drag reports a single move
    // however often the mouse moved.
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(-70, 20));
    EXPECT_FALSE(panel->Dragging());
    EXPECT_TRUE(panel->DragLine()->isHidden());
    EXPECT_EQ(panel->SplitterPosition(), 30);
    EXPECT_EQ(edit1->geometry(), QRect(0, 0, 30, 100));
    EXPECT_EQ(edit2->geometry(), QRect(33, 0, 167, 100));
    EXPECT_EQ(moves, 1);
}

TEST_F(SplitPanelFixture, DraggingAHorizontalBarPastTheEdgeIsClampedOnRelease)
{
    makeHorizontal();
    QFrame *bar = panel->Splitter();
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(100, 1));
    QTest::mouseMove(bar, QPoint(100, 120)); // below the panel: the line is not clamped
    // The bar lies at 50, so the line is drawn at 50 + 120 = 170, outside the height of 100. The
    // limit of 96 applies when the release assigns the position.
    EXPECT_EQ(panel->DragLine()->geometry(), QRect(0, 170, 200, 1));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(100, 120));
    EXPECT_EQ(panel->SplitterPosition(), 96);
    EXPECT_EQ(moves, 1);
}

TEST_F(SplitPanelFixture, TheDragFollowsTheMouseAcrossThePanesThroughTheWindow)
{
    // Through the window, as the system delivers them: once pressed on the bar, the moves
    // over the right-hand pane and the release there still belong to the drag.
    QWindow *window = form.windowHandle();
    ASSERT_NE(window, nullptr);
    const auto at = [&](int x, int y) {
        return panel->mapTo(&form, QPoint(x, y));
    };
    // The bar covers x 100 to 102, so 101 hits it and not a pane.
    QTest::mousePress(window, Qt::LeftButton, {}, at(101, 50));
    ASSERT_TRUE(panel->Dragging());
    QTest::mouseMove(window, at(150, 50));
    EXPECT_EQ(panel->DragLine()->geometry(), QRect(150, 0, 1, 100));
    // The line shows over the pane beneath it, whatever that pane's colour.
    edit2->setAutoFillBackground(true);
    edit2->setPalette(QPalette(Qt::white));
    // Both pixels lie within pane B, which covers x 103 to 199. Pixel 149 shows its white fill and
    // pixel 150 the one-pixel line above it.
    const QImage shown = panel->grab().toImage();
    EXPECT_EQ(shown.pixelColor(150, 50), QColor(Qt::black));
    EXPECT_EQ(shown.pixelColor(149, 50), QColor(Qt::white));
    QTest::mouseMove(window, at(170, 60));
    QTest::mouseRelease(window, Qt::LeftButton, {}, at(170, 60));
    EXPECT_FALSE(panel->Dragging());
    EXPECT_EQ(panel->SplitterPosition(), 170);
    EXPECT_EQ(edit2->geometry(), QRect(173, 0, 27, 100));
    EXPECT_EQ(moves, 1);
}

TEST_F(SplitPanelFixture, OtherButtonsAndMovesWithoutAPressDoNothing)
{
    QFrame *bar = panel->Splitter();
    QTest::mousePress(bar, Qt::RightButton, {}, QPoint(1, 50));
    EXPECT_FALSE(panel->Dragging());
    QTest::mouseMove(bar, QPoint(-40, 50));
    EXPECT_TRUE(panel->DragLine()->isHidden());
    QTest::mouseRelease(bar, Qt::RightButton, {}, QPoint(-40, 50));
    EXPECT_EQ(panel->SplitterPosition(), 100);
    EXPECT_EQ(moves, 0);
}

TEST_F(SplitPanelFixture, ALeftReleaseWithoutAPressStillMovesTheBar)
{
    // The release works out the position by itself, 100 - 60 = 40, and does not depend on a drag
    // having begun.
    QTest::mouseRelease(panel->Splitter(), Qt::LeftButton, {}, QPoint(-60, 10));
    EXPECT_EQ(panel->SplitterPosition(), 40);
    EXPECT_EQ(moves, 1);
}
