#include "ProgramPrinter.h"

#include "UserDialogs.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>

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

bool HasPrintDestination(const QPrinter &printer)
{
    // Qt falls back to a PDF with no file where no printer is installed, and prints nothing.
    if (printer.outputFormat() == QPrinter::PdfFormat)
        return !printer.outputFileName().isEmpty();
    return !printer.printerName().isEmpty();
}

OnePrintDestination::OnePrintDestination(QPrinter &printer)
    : m_printer(printer)
{
    if (HasPrintDestination(printer))
        return;
    const QString fileName = userDialogs().saveFileName(
        QString::fromLatin1(PrintToPdfTitle), QString(),
        QStringLiteral("PDF files (*.pdf *.PDF);;All files (*)"), QStringLiteral("pdf"));
    if (fileName.isEmpty()) {
        m_chosen = false;
        return;
    }
    m_restore = true;
    m_format = int(printer.outputFormat());
    m_fileName = printer.outputFileName();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(fileName);
}

OnePrintDestination::~OnePrintDestination()
{
    if (!m_restore)
        return;
    // In this order: an empty file name switches the printer to its native format.
    m_printer.setOutputFileName(m_fileName);
    m_printer.setOutputFormat(QPrinter::OutputFormat(m_format));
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
    // Qt's dialog is made for printing, and says so on its title and its button; here it
    // only chooses where later prints go.
    dialog.setWindowTitle(QStringLiteral("Printer Setup"));
    if (auto *buttons = dialog.findChild<QDialogButtonBox *>()) {
        if (QPushButton *ok = buttons->button(QDialogButtonBox::Ok))
            ok->setText(QStringLiteral("OK"));
    }
    auto *note = new QLabel(QStringLiteral("The printer chosen here is kept for printing: File > "
                                           "Print and the Print button print on it."),
                            &dialog);
    note->setObjectName(QStringLiteral("PrinterSetupNote"));
    note->setWordWrap(true);
    if (auto *layout = qobject_cast<QBoxLayout *>(dialog.layout()))
        layout->insertWidget(layout->count() - 1, note);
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
