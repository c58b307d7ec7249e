#pragma once

#include <QString>

#include <deque>
#include <functional>
#include <memory>

class QPrinter;

// The one printer of the program. Printer Setup changes it and every print goes to it, so
// what the user chose there (a printer of the system, or a PDF file) is where scripts print.
// It starts as the system's default printer; with no printer installed it has nowhere to go
// until Printer Setup, or a caller, gives it one.
QPrinter &ProgramPrinter();

// Whether a print on the printer has somewhere to go: a printer of the system, or a file.
bool HasPrintDestination(const QPrinter &printer);

// The file dialog's title where the user names the PDF file of a print.
inline constexpr const char *PrintToPdfTitle = "Print to File (PDF)";

// A destination for one print. When the printer has nowhere to go (no printer installed, and
// no file chosen in Printer Setup), the user names a PDF file in a save dialog, as print
// dialogs offer "Print to File (PDF)"; the printer is put back as it was afterwards, so that
// the next print asks again rather than writing over this file.
class OnePrintDestination
{
public:
    explicit OnePrintDestination(QPrinter &printer);
    ~OnePrintDestination();
    OnePrintDestination(const OnePrintDestination &) = delete;
    OnePrintDestination &operator=(const OnePrintDestination &) = delete;

    // False when the user cancelled the file dialog: there is nothing to print on.
    bool Chosen() const { return m_chosen; }

private:
    QPrinter &m_printer;
    bool m_chosen = true;
    bool m_restore = false;
    int m_format = 0;
    QString m_fileName;
};

// The printer set-up dialog goes through this seam, so that tests script the user's choice
// and never meet a modal dialog nobody answers.
class PrinterDialogs
{
public:
    virtual ~PrinterDialogs();

    // Lets the user choose and set up the printer. True when the user confirmed: the
    // printer then holds the choice; on False it is left as it was.
    virtual bool setupPrinter(QPrinter &printer) = 0;
};

// The dialogs in use; the real Qt one until a test installs a scripted one.
PrinterDialogs &printerDialogs();
// Installs a new implementation and returns the one it replaces.
std::unique_ptr<PrinterDialogs> setPrinterDialogs(std::unique_ptr<PrinterDialogs> dialogs);

// Printer Setup on the program's printer; True when the user confirmed a choice.
bool RunPrinterSetup();

// The system's print dialog, parented to the active window, as a set-up dialog: titled
// "Printer Setup", with an OK button and a note that the choice is kept for printing.
class QtPrinterDialogs : public PrinterDialogs
{
public:
    bool setupPrinter(QPrinter &printer) override;
};

// Answers from a script. Each answer plays the user's part on the printer it is given and
// says whether the user confirmed; a dialog for which no answer was queued fails the test
// with std::logic_error instead of waiting for a user.
class ScriptedPrinterDialogs : public PrinterDialogs
{
public:
    using Answer = std::function<bool(QPrinter &)>;

    // Confirms a choice of a PDF file as the printer's output.
    static Answer choosePdfFile(const QString &fileName);
    // Cancels the dialog.
    static Answer cancel();

    bool setupPrinter(QPrinter &printer) override;

    std::deque<Answer> answers;
    int shown = 0;
};

// Installs scripted dialogs for the lifetime of the guard and puts the previous ones back.
class ScopedScriptedPrinterDialogs
{
public:
    ScopedScriptedPrinterDialogs();
    ~ScopedScriptedPrinterDialogs();
    ScopedScriptedPrinterDialogs(const ScopedScriptedPrinterDialogs &) = delete;
    ScopedScriptedPrinterDialogs &operator=(const ScopedScriptedPrinterDialogs &) = delete;

    ScriptedPrinterDialogs *operator->() const { return m_scripted; }
    ScriptedPrinterDialogs &operator*() const { return *m_scripted; }

private:
    ScriptedPrinterDialogs *m_scripted;
    std::unique_ptr<PrinterDialogs> m_previous;
};
