/*
 * Replaces a text by the value its key has in a list of "key=value" lines, and keeps that list in
 * step with an optional text file. The free functions do the work on lines and files; the class
 * holds the lines, the file name and the on/off switch. TranslateFmt goes through TranslateText
 * for the format and each argument, so all of them use the same lookup. A line is split again at
 * every lookup, so nothing needs rebuilding when the lines change.
 */
#include "QzMessageTranslatorUnit.h"

#include "Format.h"
#include "QzUtilsUnit.h"
#include "TextCompare.h"

#include <QFile>
#include <QSaveFile>

namespace {

constexpr qsizetype MaxValueLength = 128;

bool MessageKeyMatches(const QString &message, const QString &line)
{
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    if (equals < 0)
        return false;
    // Only the key half is trimmed: the line " Save = Store" matches the message "Save", but not
    // "Save " with its blank.
    return SameTextIgnoringCase(TrimBlanks(line.left(equals)), message);
}

QString MessageLineValue(const QString &line)
{
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    if (equals < 0)
        return line;
    // Cut before trimming, so leading blanks count against the limit.
    return TrimBlanks(line.mid(equals + 1, MaxValueLength));
}

QString LookupMessage(const QString &message, const QStringList &lines)
{
    // The scan stops at the first match, so the order of the lines decides between equal keys.
    for (const QString &line : lines) {
        if (MessageKeyMatches(message, line))
            return MessageLineValue(line);
    }
    return message;
}

QStringList loadLines(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        RaiseErrorFmt<QzMessageTranslatorError>(QStringLiteral("Cannot open file %s"), {fileName});
    const QString text = QString::fromUtf8(file.readAll());

    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        lines.append(text.mid(start, i - start));
        // CR LF counts as one line end: in "a\r\nb" the LF is stepped over and start becomes 3,
        // giving "a" and "b" with no empty line between.
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    // A last line without a line end still counts; a final line end opens no empty line.
    if (start < text.size())
        lines.append(text.mid(start));
    return lines;
}

void saveLines(const QString &fileName, const QStringList &lines)
{
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += line.toUtf8() + "\r\n";
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failure before
    // that leaves the earlier file as it was.
    QSaveFile file(fileName);
    // commit() does not report a failed write of its buffer; the flush does.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush()
        || !file.commit())
        RaiseErrorFmt<QzMessageTranslatorError>(QStringLiteral("Cannot create file %s"),
                                                {fileName});
}

void SaveMessagesIfNamed(const QString &fileName, const QStringList &lines)
{
    if (!IsBlank(fileName))
        saveLines(fileName, lines);
}

} // namespace

QzMessageTranslator::QzMessageTranslator(QObject *parent)
    : QObject(parent)
{ }

// Lines are written to the message file whenever they change, so nothing is left to save
// when the translator goes.
QzMessageTranslator::~QzMessageTranslator() = default;

QString QzMessageTranslator::TranslateText(const QString &message) const
{
    return FTranslate ? LookupMessage(message, FMessages) : message;
}

QString QzMessageTranslator::TranslateFmt(const QString &fmt, const ArgList &args) const
{
    ArgList texts;
    texts.reserve(4);
    for (int i = 0; i < 4; ++i)
        texts.emplace_back(TranslateText(ArgToText(args, i)));
    return Format(TranslateText(fmt), texts);
}

void QzMessageTranslator::SetMessages(const QStringList &lines)
{
    // The lines change in memory first; if the write raises, the new lines stay in force.
    FMessages = lines;
    SaveMessagesIfNamed(FMessageFile, FMessages);
}

void QzMessageTranslator::SetMessageFile(const QString &name)
{
    // The name is recorded only after the file was read or written, so an error leaves the earlier
    // name in place.
    SyncMessageFile(name, FMessages);
    FMessageFile = name;
}

bool QzMessageTranslator::IsMessagesStored() const
{
    return IsBlank(FMessageFile);
}

void QzMessageTranslator::Loaded()
{
    if (!IsBlank(FMessageFile))
        FMessages = loadLines(FMessageFile);
}

void QzMessageTranslator::SyncMessageFile(const QString &name, QStringList &lines)
{
    if (IsBlank(name))
        return;
    if (QFile::exists(name))
        lines = loadLines(name);
    else
        saveLines(name, lines);
}
