/*
 * Drives the help window as a user or caller would and checks where it ends up. Each window test
 * opens a page from a temporary folder, then asks for a keyword, a context or a link, and reads
 * the caret, title, file name or status text. A failed request must leave the shown page in place,
 * and no link may reach the desktop. The last tests cover the viewer that owns the one shared
 * window, and the scripted viewer that only records requests.
 */
#include "HelpViewer.h"

#include "Exception.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Counts every link the desktop is asked to open: the help must never ask it.
class DesktopOpener : public QObject
{
    Q_OBJECT

public:
    DesktopOpener()
    {
        // Handlers are looked up by scheme, so each scheme needs its own entry. A link of a scheme
        // not listed here would not be counted.
        for (const char *scheme : {"http", "https", "mailto", "file", "ftp"})
            QDesktopServices::setUrlHandler(QString::fromUtf8(scheme), this, "open");
    }
    // The handlers belong to the whole process, so they must go before later tests run. The list
    // has to match the one in the constructor.
    ~DesktopOpener() override
    {
        for (const char *scheme : {"http", "https", "mailto", "file", "ftp"})
            QDesktopServices::unsetUrlHandler(QString::fromUtf8(scheme));
    }

    int opened = 0;

public slots:
    // Called by its name, the string "open" given above, so it must remain a slot with this name
    // and a QUrl argument.
    void open(const QUrl &) { ++opened; }
};

// The order matters to the keyword tests: "selection" stands before the whole word SELECT, and
// "oin" occurs only inside Joins. The anchor context-3 marks the topic of context 3.
const char *const helpPage = R"(<html><head><title>SQL Reference</title></head><body>
<h1>Reference</h1>
<p>A selection of statements. See <a href="#select-topic">the query statement</a>,
<a href="other.html#part">another page</a>, <a href="notes.txt">some notes</a> and
<a href="https://example.com/sql">the web</a>.</p>
<p>Joins combine rows.</p>
<h2><a name="context-3"></a>Topic three</h2>
<p><a name="select-topic"></a>SELECT reads rows.</p>
</body></html>)";

class HelpViewerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs without its
        // folder or a visible window.
        ASSERT_TRUE(dir.isValid());
        write("reference.html", helpPage);
        write("other.html",
              "<html><body><p>First</p><p><a name=\"part\"></a>Part</p></body></html>");
        // Holds tags on purpose, to show whether the file is treated as HTML.
        write("notes.txt", "<b>not bold</b>\nselect from notes\n");
        window.resize(600, 400);
        window.show();
        // The click test needs a window that is really laid out, as it works with positions on
        // screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    QString path(const char *name) const { return dir.filePath(QString::fromUtf8(name)); }

    void write(const char *name, const QByteArray &bytes) const
    {
        QFile file(path(name));
        // Leaves only this helper, not the calling test. ASSERT macros also require it to return
        // void.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QString selected() const { return window.Browser->textCursor().selectedText(); }
    int caret() const { return window.Browser->textCursor().position(); }
    // The paragraph the caret stands in.
    QString caretBlock() const { return window.Browser->textCursor().block().text(); }

    // Declared before the window, so the window is destroyed first and the folder is removed after
    // it.
    QTemporaryDir dir;
    HelpViewerWindow window;
};

TEST_F(HelpViewerTest, OpensAtTheFirstPlaceThatHoldsTheKeyword)
{
    const struct
    {
        const char *name;
        const char *keyword;
        const char *selection;
        const char *block;
    } cases[] = {
        {"a whole word before a part of one", "select", "SELECT", "SELECT reads rows."},
        {"part of a word when there is no whole one", "oin", "oin", "Joins combine rows."},
        {"blanks around a selection do not count", "  joins\r\n", "Joins", "Joins combine rows."},
        {"nowhere: the start", "merge", "", "Reference"},
        {"blank: the start", "", "", "Reference"},
    };
    for (const auto &c : cases) {
        // Opened anew in each round, so the caret left by the previous case cannot make the next
        // one pass.
        window.OpenFile(path("reference.html"));
        window.ShowKeyword(QString::fromUtf8(c.keyword));
        // The selection is compared in the page's letter case, not the keyword's: "select" finds
        // "SELECT".
        EXPECT_EQ(selected(), QString::fromUtf8(c.selection)) << c.name;
        EXPECT_EQ(caretBlock(), QString::fromUtf8(c.block)) << c.name;
    }
    EXPECT_EQ(window.windowTitle(), "SQL Reference");
}

TEST_F(HelpViewerTest, OpensAtTheTopicOfAContext)
{
    window.OpenFile(path("reference.html"));
    window.ShowContext(3);
    EXPECT_EQ(caretBlock(), "Topic three");
    // The caret stands in topic three at this point, so position 0 shows that it really moved
    // back.
    window.ShowContext(0);
    EXPECT_EQ(caret(), 0) << "context 0 is the contents, the start";
    window.ShowContext(7);
    EXPECT_EQ(caret(), 0) << "a context the file does not mark: the start";
}

TEST_F(HelpViewerTest, ShowsATextFileAsItIsWritten)
{
    window.OpenFile(path("notes.txt"));
    EXPECT_TRUE(window.Browser->toPlainText().startsWith("<b>not bold</b>\nselect from notes"));
    window.ShowKeyword(QStringLiteral("SELECT"));
    EXPECT_EQ(selected(), "select");
    // A text file has no title element, so the file's name takes its place.
    EXPECT_EQ(window.windowTitle(), "notes.txt");
}

TEST_F(HelpViewerTest, RefusesAFileItCannotShow)
{
    // The length is given because the data holds zero bytes, at which a plain C string would end.
    write("old.hlp", QByteArray("?_\x03\0\x10\0binary", 12));
    window.OpenFile(path("reference.html"));
    const struct
    {
        const char *name;
        QString file;
        QString message;
    } cases[] = {
        {"missing", path("missing.html"), "Cannot open help file " + path("missing.html")},
        {"a folder", dir.path(), "Cannot open help file " + dir.path()},
        {"binary", path("old.hlp"), "The help file " + path("old.hlp") + " is not HTML or text"},
    };
    for (const auto &c : cases) {
        try {
            window.OpenFile(c.file);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const Exception &error) {
            EXPECT_EQ(error.Message, c.message) << c.name;
        }
        // A refused file must not replace the page that was open before the loop.
        EXPECT_EQ(window.FileName(), path("reference.html")) << c.name << ": still shown";
    }
}

TEST_F(HelpViewerTest, LinksToOtherPlacesAreNeverHandedToTheDesktop)
{
    DesktopOpener desktop;
    EXPECT_FALSE(window.Browser->openExternalLinks());
    // With openLinks off, QTextBrowser only reports a click and does not load anything itself.
    EXPECT_FALSE(window.Browser->openLinks()) << "the window decides what a click does";
    window.OpenFile(path("reference.html"));

    window.FollowLink(QUrl(QStringLiteral("https://example.com/sql")));
    EXPECT_EQ(window.FileName(), path("reference.html"));
    EXPECT_TRUE(window.LinkStatus->text().contains("https://example.com/sql"));
    EXPECT_TRUE(window.Browser->toPlainText().contains("Joins combine rows."));
    window.FollowLink(QUrl(QStringLiteral("mailto:someone@example.com")));
    EXPECT_EQ(window.FileName(), path("reference.html"));
    EXPECT_EQ(desktop.opened, 0);
}

TEST_F(HelpViewerTest, LinksWithinHelpAreFollowedInTheWindow)
{
    DesktopOpener desktop;
    window.OpenFile(path("reference.html"));
    // A relative link is resolved against the page on show, and its fragment is not part of
    // FileName.
    window.FollowLink(QUrl(QStringLiteral("other.html#part")));
    EXPECT_EQ(window.FileName(), path("other.html"));
    EXPECT_TRUE(window.Browser->toPlainText().contains("Part"));
    EXPECT_TRUE(window.BackButton->isEnabled());
    QTest::mouseClick(window.BackButton, Qt::LeftButton);
    EXPECT_TRUE(window.Browser->toPlainText().contains("Joins combine rows."));
    EXPECT_EQ(window.FileName(), path("reference.html"));

    window.FollowLink(QUrl(QStringLiteral("notes.txt")));
    EXPECT_TRUE(window.Browser->toPlainText().startsWith("<b>not bold</b>"));
    // A link to a missing file reports in the status label, whereas OpenFile raises an exception
    // for it.
    window.FollowLink(QUrl(QStringLiteral("gone.html")));
    EXPECT_TRUE(window.LinkStatus->text().startsWith("Cannot open help file"));
    EXPECT_TRUE(window.Browser->toPlainText().startsWith("<b>not bold</b>")) << "still shown";

    QTest::mouseClick(window.ContentsButton, Qt::LeftButton);
    // Contents goes back to the file given to OpenFile, although links have since led to
    // notes.txt.
    EXPECT_EQ(window.Browser->source(), QUrl::fromLocalFile(path("reference.html")));
    EXPECT_EQ(caret(), 0);
    EXPECT_EQ(desktop.opened, 0);
}

TEST_F(HelpViewerTest, AClickOnAWebLinkStaysInTheWindow)
{
    DesktopOpener desktop;
    window.OpenFile(path("reference.html"));
    // Click in the middle of the link's text, as the user does.
    QTextCursor link = window.Browser->document()->find(QStringLiteral("the web"));
    ASSERT_FALSE(link.isNull());
    // Three characters in, just after "the", so the click lands well inside the link.
    link.setPosition(link.selectionStart() + 3);
    // cursorRect gives viewport coordinates, which is why the click is sent to the viewport and
    // not to the browser.
    const QPoint at = window.Browser->cursorRect(link).center();
    QTest::mouseClick(window.Browser->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(desktop.opened, 0);
    EXPECT_EQ(window.FileName(), path("reference.html"));
    EXPECT_TRUE(window.LinkStatus->text().contains("https://example.com/sql"));
}

TEST_F(HelpViewerTest, TheViewerKeepsOneWindowAndRaisesItAgain)
{
    QtHelpViewer viewer;
    viewer.showKeyword(path("reference.html"), QStringLiteral("joins"));
    HelpViewerWindow *first = QtHelpViewer::window();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->Browser->textCursor().selectedText(), "Joins");
    // The second request reuses the window even though it names another file.
    viewer.showContext(path("other.html"), 0);
    EXPECT_EQ(QtHelpViewer::window(), first);
    EXPECT_EQ(first->FileName(), path("other.html"));
    first->close();
    // Deferred deletion normally waits for the event loop, which is not running here, so the
    // pending event is delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(QtHelpViewer::window(), nullptr) << "closing the window frees it";
}

TEST(ScriptedHelpViewer, RecordsWhatWasAskedFor)
{
    // Requests made through helpViewer() while this object lives end up in its list.
    ScopedScriptedHelpViewer scripted;
    helpViewer().showContext(QStringLiteral("/p/QBK.html"), 0);
    helpViewer().showKeyword(QStringLiteral("/p/sql.txt"), QStringLiteral("commit"));
    ASSERT_EQ(scripted->requests.size(), 2u);
    EXPECT_EQ(scripted->requests[0].fileName, "/p/QBK.html");
    EXPECT_EQ(scripted->requests[0].context, 0);
    // A keyword request carries no context and is marked with -1, as 0 already means the contents.
    EXPECT_EQ(scripted->requests[1].context, -1);
    EXPECT_EQ(scripted->requests[1].keyword, "commit");
}

} // namespace

#include "HelpViewerTest.moc"
