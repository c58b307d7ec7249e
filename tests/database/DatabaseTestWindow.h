#pragma once

// A window as the main window stands to the database modules: a status bar for their
// reports and the script status pane, shown offscreen and made the active form.

#include "Application.h"
#include "Exception.h"
#include "QzScrollingStatusDisplayUnit.h"
#include "QzStatusBarUnit.h"

#include <QColor>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

class DatabaseTestWindow
{
public:
    DatabaseTestWindow()
    {
        window.resize(800, 600);
        auto *layout = new QVBoxLayout(&window);
        pane = new QzScrollingStatusDisplay(&window);
        layout->addWidget(pane);
        statusBar = new QzStatusBar(&window);
        layout->addWidget(statusBar);
        Application::instance()->setActiveFormForTesting(&window);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            ADD_FAILURE() << "the test window was never exposed";
    }

    ~DatabaseTestWindow() { Application::instance()->setActiveFormForTesting(nullptr); }

    DatabaseTestWindow(const DatabaseTestWindow &) = delete;
    DatabaseTestWindow &operator=(const DatabaseTestWindow &) = delete;

    // The status bar's message without the blanks a left-justified bar puts in front.
    QString shownMessage() const { return statusBar->text().trimmed(); }
    QString paneText() const { return pane->Text(); }

    // The colour of the pane's text that holds text; invalid when no run of text holds it.
    QColor colourOf(const QString &text) const
    {
        for (qsizetype line = 0; line < pane->LineCount(); ++line) {
            for (const QzScrollingStatusDisplay::Run &run : pane->Runs(line)) {
                if (run.text.contains(text))
                    return run.color;
            }
        }
        return QColor();
    }

    QWidget window;
    QzScrollingStatusDisplay *pane = nullptr;
    QzStatusBar *statusBar = nullptr;
};

// How a command ended: empty for a normal end, "(abort)" for the silent abort, else the
// message of the error it raised.
inline QString outcomeOf(const std::function<void()> &command)
{
    try {
        command();
    } catch (const EAbort &) {
        return QStringLiteral("(abort)");
    } catch (const Exception &error) {
        return error.Message;
    }
    return QString();
}
