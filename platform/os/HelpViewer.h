#pragma once

#include <QString>
#include <QTextBrowser>
#include <QUrl>
#include <QVariant>
#include <QWidget>

#include <memory>
#include <vector>

class QLabel;
class QToolButton;

namespace Ui {
class HelpViewerWindow;
}

// The help viewer goes through this seam, so that tests record what help was asked for
// instead of opening a window.
//
// A help file is HTML (.htm, .html) or plain text (any other name). It is only ever read
// and shown by the program's own viewer: it is never handed to the desktop, a shell or
// another program, whoever wrote the setting that names it.
class HelpViewer
{
public:
    virtual ~HelpViewer();

    // The file at the topic of a help context: 0 is its contents (the start of the file),
    // any other number the place marked by the anchor "context-<number>", or the start
    // when the file has no such anchor. Raises Exception when the file cannot be shown.
    virtual void showContext(const QString &fileName, int context) = 0;
    // The file at the first place that holds the keyword (as a whole word if it holds it
    // so anywhere, else as part of a word), ignoring letter case; at its start when the
    // keyword is blank or nowhere in it. Raises Exception when the file cannot be shown.
    virtual void showKeyword(const QString &fileName, const QString &keyword) = 0;
};

// The viewer in use: the real window until a test installs a scripted one.
HelpViewer &helpViewer();
// Installs a new implementation and returns the one it replaces.
std::unique_ptr<HelpViewer> setHelpViewer(std::unique_ptr<HelpViewer> viewer);

// The browser of the help window. It reads only files on this computer: a help file that
// is not HTML comes in as plain text, shown as it is written.
class HelpBrowser : public QTextBrowser
{
    Q_OBJECT

public:
    explicit HelpBrowser(QWidget *parent = nullptr);

    QVariant loadResource(int type, const QUrl &name) override;
};

// The help window: a browser of one help file at a time, with Contents (the start of the
// file shown first), Back and Forward. Links to a place in the file, or to another HTML or
// text file on this computer, are followed inside the window; any other link (a web page,
// mail) is not followed at all: the line under the browser says so.
class HelpViewerWindow : public QWidget
{
    Q_OBJECT

public:
    explicit HelpViewerWindow(QWidget *parent = nullptr);
    ~HelpViewerWindow() override;

    // Shows the file from its start, the title its own (or its file name). Raises Exception
    // "Cannot open help file %s" for a file that cannot be read, and "The help file %s is
    // not HTML or text" for one that holds binary data; the window then shows what it did.
    void OpenFile(const QString &fileName);
    // Within the file shown: the topic of a context, or the first place of a keyword.
    void ShowContext(int context);
    void ShowKeyword(const QString &keyword);
    // What a click on a link does.
    void FollowLink(const QUrl &link);

    // The file shown, as an absolute path; empty before the first.
    QString FileName() const { return FFileName; }

    HelpBrowser *Browser = nullptr;
    QToolButton *ContentsButton = nullptr;
    QToolButton *BackButton = nullptr;
    QToolButton *ForwardButton = nullptr;
    QLabel *LinkStatus = nullptr;

private:
    void ShowStart();
    void ShowLoaded(const QString &fileName);

    std::unique_ptr<Ui::HelpViewerWindow> ui;
    QString FFileName;
};

// The real viewer: one window, made on the first request over the main window and raised
// by the next; closing it frees it.
class QtHelpViewer : public HelpViewer
{
public:
    void showContext(const QString &fileName, int context) override;
    void showKeyword(const QString &fileName, const QString &keyword) override;

    // The window while it is open; else none.
    static HelpViewerWindow *window();
};

// Records the requests and opens nothing.
class ScriptedHelpViewer : public HelpViewer
{
public:
    struct Request
    {
        QString fileName;
        // The context asked for, or -1 for a keyword request.
        int context;
        QString keyword;
    };

    void showContext(const QString &fileName, int context) override;
    void showKeyword(const QString &fileName, const QString &keyword) override;

    std::vector<Request> requests;
};

// Installs a scripted viewer for the lifetime of the guard and puts the previous one back.
class ScopedScriptedHelpViewer
{
public:
    ScopedScriptedHelpViewer();
    ~ScopedScriptedHelpViewer();
    ScopedScriptedHelpViewer(const ScopedScriptedHelpViewer &) = delete;
    ScopedScriptedHelpViewer &operator=(const ScopedScriptedHelpViewer &) = delete;

    ScriptedHelpViewer *operator->() const { return m_scripted; }
    ScriptedHelpViewer &operator*() const { return *m_scripted; }

private:
    ScriptedHelpViewer *m_scripted;
    std::unique_ptr<HelpViewer> m_previous;
};
