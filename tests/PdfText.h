#pragma once

// What a PDF reader sees in a printed file, read with pdftotext.
#include <QProcess>
#include <QString>
#include <QStringList>

// The whole text of the PDF at Path, pdftotext told Options first ("-layout", "-fixed 7.2",
// ...); empty when it cannot be read.
inline QString PdfText(const QString &path, const QStringList &options = {})
{
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), options + QStringList {path, QStringLiteral("-")});
    if (!pdftotext.waitForFinished(30000) || pdftotext.exitCode() != 0)
        return {};
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}

// The same, one string per page.
inline QStringList PdfPages(const QString &path, const QStringList &options = {})
{
    QStringList pages = PdfText(path, options).split(QChar(u'\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}
