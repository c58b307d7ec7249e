#include "ProgramPrinter.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPrintDialog>
#include <QPrinter>

#include <stdexcept>

PrinterDialogs::~PrinterDialogs() = default;

namespace {

QPrinter *programPrinter = nullptr;

// Freed with the application object rather than among the static objects after it: a
// printer holds handles of the print system that must not outlive it.
void freeProgramPrinter()
{
    delete programPrinter;
    programPrinter = nullptr;
}

std::unique_ptr<PrinterDialogs> &installedDialogs()
{
    static std::unique_ptr<PrinterDialogs> dialogs = std::make_unique<QtPrinterDialogs>();
    return dialogs;
}

QWidget *dialogParent()
{
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

} // namespace

QPrinter &ProgramPrinter()
{
    if (!programPrinter) {
        // Measured and drawn at the printer's own resolution, so that the fixed-pitch
        // columns of printed scripts line up on paper as they do in a PDF.
        programPrinter = new QPrinter(QPrinter::HighResolution);
        qAddPostRoutine(freeProgramPrinter);
    }
    return *programPrinter;
}

PrinterDialogs &printerDialogs()
{
    return *installedDialogs();
}

std::unique_ptr<PrinterDialogs> setPrinterDialogs(std::unique_ptr<PrinterDialogs> dialogs)
{
    std::swap(installedDialogs(), dialogs);
    return dialogs;
}

bool RunPrinterSetup()
{
    return printerDialogs().setupPrinter(ProgramPrinter());
}

bool QtPrinterDialogs::setupPrinter(QPrinter &printer)
{
    QPrintDialog dialog(&printer, dialogParent());
    // Set-up only: the page range and copies belong to a print, which this is not.
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    return dialog.exec() == QDialog::Accepted;
}

ScriptedPrinterDialogs::Answer ScriptedPrinterDialogs::choosePdfFile(const QString &fileName)
{
    return [fileName](QPrinter &printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(fileName);
        return true;
    };
}

ScriptedPrinterDialogs::Answer ScriptedPrinterDialogs::cancel()
{
    return [](QPrinter &) {
        return false;
    };
}

bool ScriptedPrinterDialogs::setupPrinter(QPrinter &printer)
{
    ++shown;
    if (answers.empty())
        throw std::logic_error("unexpected printer set-up dialog");
    const Answer answer = std::move(answers.front());
    answers.pop_front();
    return answer(printer);
}

ScopedScriptedPrinterDialogs::ScopedScriptedPrinterDialogs()
{
    auto scripted = std::make_unique<ScriptedPrinterDialogs>();
    m_scripted = scripted.get();
    m_previous = setPrinterDialogs(std::move(scripted));
}

ScopedScriptedPrinterDialogs::~ScopedScriptedPrinterDialogs()
{
    setPrinterDialogs(std::move(m_previous));
}
