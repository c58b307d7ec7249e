#include "HelpViewer.h"

#include "Application.h"
#include "Exception.h"
#include "RegularFile.h"

#include "ui_HelpViewerForm.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>

HelpViewer::~HelpViewer() = default;

namespace {

// The real viewer is built on the first call. The reference lets setHelpViewer swap the owner in
// place.
std::unique_ptr<HelpViewer> &installedViewer()
{
    static std::unique_ptr<HelpViewer> viewer = std::make_unique<QtHelpViewer>();
    return viewer;
}

// QPointer turns null by itself when the window is destroyed, by closing or along with its owner,
// and that is how ShownWindow knows to make a new one.
QPointer<HelpViewerWindow> &openWindow()
{
    static QPointer<HelpViewerWindow> window;
    return window;
}

bool IsHtmlFile(const QString &fileName)
{
    // Only the part after the last dot counts, in any case: "INDEX.HTM" is HTML, "guide.html.txt"
    // is plain text.
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    return suffix == u"htm" || suffix == u"html";
}

// One spelling for each path, so that FollowLink can compare names as strings;
// "help/../help/a.html" and "help/a.html" come out equal. Symbolic links are not resolved.
QString AbsoluteName(const QString &fileName)
{
    return QDir::cleanPath(QFileInfo(fileName).absoluteFilePath());
}

// The bytes of a help file, or the reason it cannot be shown.
QByteArray ReadHelpFile(const QString &fileName)
{
    RegularFile file(fileName);
    QByteArray bytes;
    if (!file.readAll(bytes, MaxWholeFileBytes))
        throw Exception(QStringLiteral("Cannot open help file %1").arg(fileName));
    // Text has no NUL; a file that does (an old binary help file, say) would show as noise.
    if (bytes.contains('\0'))
        throw Exception(QStringLiteral("The help file %1 is not HTML or text").arg(fileName));
    return bytes;
}

// Where the anchor of that name stands in the document, or -1.
int AnchorPosition(const QTextDocument *document, const QString &name)
{
    // Anchors are kept in the character format of text fragments, so every fragment of every block
    // is checked and the first match wins.
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.isValid() && fragment.charFormat().anchorNames().contains(name))
                return fragment.position();
        }
    }
    return -1;
}

} // namespace

HelpViewer &helpViewer()
{
    return *installedViewer();
}

// The caller receives ownership of the old viewer. The new one must not be null, because
// helpViewer() dereferences it unchecked.
std::unique_ptr<HelpViewer> setHelpViewer(std::unique_ptr<HelpViewer> viewer)
{
    std::swap(installedViewer(), viewer);
    return viewer;
}

// ---- HelpBrowser ------------------------------------------------------------------------

HelpBrowser::HelpBrowser(QWidget *parent)
    : QTextBrowser(parent)
{
    // A link is never handed to the desktop: the window decides what a click does.
    setOpenExternalLinks(false);
    // With this off, a click only emits anchorClicked, which the window connects to FollowLink.
    setOpenLinks(false);
}

QVariant HelpBrowser::loadResource(int type, const QUrl &name)
{
    const QUrl resolved = source().resolved(name);
    if (!resolved.isLocalFile())
        return QVariant();
    if (type == QTextDocument::HtmlResource && !IsHtmlFile(resolved.toLocalFile())) {
        RegularFile file(resolved.toLocalFile());
        QByteArray bytes;
        if (!file.readAll(bytes, MaxWholeFileBytes))
            return QVariant();
        const QString text = QString::fromUtf8(bytes);
        return QString(QStringLiteral("<pre>") + text.toHtmlEscaped() + QStringLiteral("</pre>"));
    }
    return QTextBrowser::loadResource(type, name);
}

// ---- HelpViewerWindow -------------------------------------------------------------------

HelpViewerWindow::HelpViewerWindow(QWidget *parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::HelpViewerWindow>())
{
    ui->setupUi(this);
    // A window of its own that goes with the window that owns it.
    setWindowFlag(Qt::Window);
    Browser = ui->Browser;
    ContentsButton = ui->ContentsButton;
    BackButton = ui->BackButton;
    ForwardButton = ui->ForwardButton;
    LinkStatus = ui->LinkStatus;

    // The browser's signals report later changes in history, so the buttons have to start
    // disabled.
    BackButton->setEnabled(false);
    ForwardButton->setEnabled(false);
    connect(Browser, &QTextBrowser::backwardAvailable, BackButton, &QWidget::setEnabled);
    connect(Browser, &QTextBrowser::forwardAvailable, ForwardButton, &QWidget::setEnabled);
    connect(BackButton, &QToolButton::clicked, Browser, &QTextBrowser::backward);
    connect(ForwardButton, &QToolButton::clicked, Browser, &QTextBrowser::forward);
    connect(ContentsButton, &QToolButton::clicked, this, [this] {
        Browser->home();
        ShowStart();
    });
    connect(Browser, &QTextBrowser::anchorClicked, this, &HelpViewerWindow::FollowLink);
    connect(Browser, &QTextBrowser::sourceChanged, this, [this](const QUrl &source) {
        // Back, Forward and Contents move between files too.
        FFileName = AbsoluteName(source.toLocalFile());
        const QString title = Browser->documentTitle();
        setWindowTitle(title.isEmpty() ? QFileInfo(FFileName).fileName() : title);
    });
}

// Defined here because destroying the unique_ptr needs the complete Ui class, which the header
// only declares.
HelpViewerWindow::~HelpViewerWindow() = default;

void HelpViewerWindow::OpenFile(const QString &fileName)
{
    const QString absolute = AbsoluteName(fileName);
    // Called only for its exceptions; the bytes are dropped and the browser reads the file itself.
    ReadHelpFile(absolute);
    ShowLoaded(absolute);
    // Contents and Back start from this file, not from one shown before it.
    Browser->clearHistory();
    LinkStatus->clear();
    ShowStart();
}

void HelpViewerWindow::ShowLoaded(const QString &fileName)
{
    const QUrl url = QUrl::fromLocalFile(fileName);
    // The browser loads a source only when it changes: the same file again is read anew,
    // so that the window shows what the file holds now.
    if (Browser->source().adjusted(QUrl::RemoveFragment) == url)
        Browser->reload();
    else
        Browser->setSource(url, QTextDocument::HtmlResource);
    FFileName = fileName;
}

// A fresh cursor stands at position 0, which also clears the selection a keyword search left.
void HelpViewerWindow::ShowStart()
{
    QTextCursor start(Browser->document());
    Browser->setTextCursor(start);
    Browser->verticalScrollBar()->setValue(0);
}

void HelpViewerWindow::ShowContext(int context)
{
    // Going to the start first means that context 0 and a missing anchor need nothing more.
    // Context 12 looks for the anchor "context-12".
    ShowStart();
    if (context == 0)
        return;
    const QString anchor = QStringLiteral("context-%1").arg(context);
    const int position = AnchorPosition(Browser->document(), anchor);
    if (position < 0)
        return;
    QTextCursor cursor(Browser->document());
    cursor.setPosition(position);
    Browser->setTextCursor(cursor);
    // Setting the cursor only makes the place visible; this scrolls the view to the topic itself.
    Browser->scrollToAnchor(anchor);
}

void HelpViewerWindow::ShowKeyword(const QString &keyword)
{
    ShowStart();
    const QString word = keyword.trimmed();
    if (word.isEmpty())
        return;
    const QTextDocument *document = Browser->document();
    // The whole document is searched for a whole word before partial matches count: "print"
    // prefers a later "Print" to an earlier "printer". The found cursor selects the match, so the
    // word is highlighted.
    QTextCursor found = document->find(word, 0, QTextDocument::FindWholeWords);
    if (found.isNull())
        found = document->find(word, 0);
    if (found.isNull())
        return;
    Browser->setTextCursor(found);
    Browser->ensureCursorVisible();
}

void HelpViewerWindow::FollowLink(const QUrl &link)
{
    const QUrl target = Browser->source().resolved(link);
    if (!target.isLocalFile()) {
        LinkStatus->setText(
            QStringLiteral("Not opened: %1 (help follows only links to its own pages)")
                .arg(target.toDisplayString()));
        return;
    }
    const QString fileName = AbsoluteName(target.toLocalFile());
    try {
        // A link within the file on view skips the check, since that file is already loaded.
        if (fileName != FFileName)
            ReadHelpFile(fileName);
    } catch (const Exception &error) {
        LinkStatus->setText(error.Message);
        return;
    }
    LinkStatus->clear();
    // Within the file shown, or to another one: the browser keeps both in its history.
    Browser->setSource(target, QTextDocument::HtmlResource);
    FFileName = fileName;
}

// ---- QtHelpViewer -----------------------------------------------------------------------

namespace {

HelpViewerWindow *ShownWindow(const QString &fileName)
{
    QPointer<HelpViewerWindow> &window = openWindow();
    if (!window) {
        QWidget *owner = Application::instance() ? Application::instance()->MainForm() : nullptr;
        window = new HelpViewerWindow(owner);
        // Closing deletes the window, which empties the shared pointer.
        window->setAttribute(Qt::WA_DeleteOnClose);
    }
    // Loading comes before show(), so a file that raises never brings up a new, empty window.
    window->OpenFile(fileName);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

} // namespace

void QtHelpViewer::showContext(const QString &fileName, int context)
{
    ShownWindow(fileName)->ShowContext(context);
}

void QtHelpViewer::showKeyword(const QString &fileName, const QString &keyword)
{
    ShownWindow(fileName)->ShowKeyword(keyword);
}

HelpViewerWindow *QtHelpViewer::window()
{
    return openWindow();
}

// ---- ScriptedHelpViewer -----------------------------------------------------------------

void ScriptedHelpViewer::showContext(const QString &fileName, int context)
{
    requests.push_back({fileName, context, QString()});
}

void ScriptedHelpViewer::showKeyword(const QString &fileName, const QString &keyword)
{
    // The context -1 tells a keyword request from a request for the contents, which has context 0.
    requests.push_back({fileName, -1, keyword});
}

ScopedScriptedHelpViewer::ScopedScriptedHelpViewer()
{
    auto scripted = std::make_unique<ScriptedHelpViewer>();
    // Taken before the move, which leaves the local pointer empty. It stays valid as long as the
    // scripted viewer is installed.
    m_scripted = scripted.get();
    m_previous = setHelpViewer(std::move(scripted));
}

ScopedScriptedHelpViewer::~ScopedScriptedHelpViewer()
{
    // The scripted viewer comes back as the unused result and is destroyed here with its requests.
    // Nested guards must end in reverse order to restore the right viewer.
    setHelpViewer(std::move(m_previous));
}
