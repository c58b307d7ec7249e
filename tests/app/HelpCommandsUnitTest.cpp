/*
 * Checks which file, context number or keyword the help commands hand to the help viewer, and that
 * the shipped help document can answer them. The command tests put a scripted viewer in place for
 * the length of a scope, run a command and read the requests it recorded. The last test uses
 * neither: it reads the HTML from the source tree and checks its anchors, links and visible text.
 */
#include "HelpCommandsUnit.h"

#include "AppTestFolder.h"
#include "Application.h"
#include "HelpViewer.h"
#include "QzUtilsUnit.h"
#include "UserDialogs.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

TEST(HelpCommands, ContentsShowsTheProgramsHelpBesideTheProgramAtContextZero)
{
    AppTestFolder folder;
    ScopedScriptedHelpViewer viewer;
    ShowHelpContents();
    ASSERT_EQ(viewer->requests.size(), 1u);
    EXPECT_EQ(viewer->requests[0].fileName, ExeDir() + "QBK.html");
    EXPECT_EQ(viewer->requests[0].context, 0);
    EXPECT_EQ(Application::instance()->HelpFile, ExeDir() + "QBK.html");
}

TEST(HelpCommands, SqlHelpShowsTheNamedFileAtTheSelectedKeyword)
{
    AppTestFolder folder({QStringLiteral("ExternalHelpfile=/opt/sql/reference.html")});
    ScopedScriptedHelpViewer viewer;
    ShowSQLHelp(QStringLiteral("JOIN"));
    ShowSQLHelp(QString());
    ASSERT_EQ(viewer->requests.size(), 2u);
    EXPECT_EQ(viewer->requests[0].fileName, "/opt/sql/reference.html");
    EXPECT_EQ(viewer->requests[0].keyword, "JOIN");
    EXPECT_EQ(viewer->requests[1].keyword, QString()) << "no selection: the file's start";
}

TEST(HelpCommands, SqlHelpWithoutAFileSaysSoInAPlainMessageBox)
{
    // The second value is only spaces and must count as no file too. Folder, viewer and dialogs
    // are built anew in each pass, so the counts start from zero.
    for (const char *setting : {"ExternalHelpfile=", "ExternalHelpfile=   "}) {
        AppTestFolder folder({QString::fromUtf8(setting)});
        ScopedScriptedHelpViewer viewer;
        ScopedScriptedDialogs dialogs;
        ShowSQLHelp(QStringLiteral("select"));
        EXPECT_TRUE(viewer->requests.empty()) << setting;
        ASSERT_EQ(dialogs->shown.size(), 1u) << setting;
        EXPECT_EQ(dialogs->shown[0].text, "No external help file specified.");
        EXPECT_EQ(dialogs->shown[0].icon, UserDialogs::Icon::None);
    }
}

// The help that ships with the program: every link within it leads somewhere, and the
// contexts and topics the program asks for are there.
TEST(HelpCommands, TheShippedHelpHoldsEveryPlaceItLinksTo)
{
    QFile file(QStringLiteral(QBK_SOURCE_DIR "/app/help/QBK.html"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(file.readAll());

    QSet<QString> anchors;
    // Only anchors with name as the first attribute are collected; a link to a place marked in
    // another way would fail below.
    const QRegularExpression named(QStringLiteral("<a name=\"([^\"]+)\""));
    for (const QRegularExpressionMatch &m : named.globalMatch(html))
        anchors.insert(m.captured(1));
    const QRegularExpression linked(QStringLiteral("href=\"([^\"]*)\""));
    int links = 0;
    for (const QRegularExpressionMatch &m : linked.globalMatch(html)) {
        const QString target = m.captured(1);
        EXPECT_TRUE(target.startsWith(u'#'))
            << "the help links only within itself: " << target.toStdString();
        // Dropping the "#" turns "#menus" into "menus". A bare "#" fails, since the pattern above
        // never collects an empty name.
        EXPECT_TRUE(anchors.contains(target.mid(1))) << target.toStdString();
        ++links;
    }
    // Without this, a pattern that matched nothing would let the loop pass with no link checked.
    EXPECT_GT(links, 10);
    for (const char *topic : {"contents", "windows", "menus", "connecting", "running", "macros",
                              "abbreviations", "printing", "context-1"})
        EXPECT_TRUE(anchors.contains(QString::fromUtf8(topic))) << topic;

    // What a user looks up must be in it, as the program names it.
    QTextDocument document;
    // Going through a document strips tags and decodes entities, so a term is found as the reader
    // sees it, even where markup splits it.
    document.setHtml(html);
    const QString text = document.toPlainText();
    for (const char *term : {"QBKALIAS.INI", "CONNECT", "{setclause}", "{^}", "@F", "@P", "Ctrl+E",
                             "Ctrl+Q", "MACROS.INI", "ExternalHelpfile"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(term))) << term;
}

} // namespace
