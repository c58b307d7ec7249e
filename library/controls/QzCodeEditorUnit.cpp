#include "QzCodeEditorUnit.h"

#include "QzUtilsUnit.h"

#include <QFile>
#include <QFontDatabase>
#include <QSaveFile>
#include <QStringDecoder>
#include <QTextDocument>

namespace {

const QByteArray Utf8ByteOrderMark = QByteArrayLiteral("\xEF\xBB\xBF");

// The style of the first line break; a file without one is written with LF.
QString firstLineEnd(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == u'\n')
            return QStringLiteral("\n");
        if (text.at(i) == u'\r') {
            if (i + 1 < text.size() && text.at(i + 1) == u'\n')
                return QStringLiteral("\r\n");
            return QStringLiteral("\r");
        }
    }
    return QStringLiteral("\n");
}

// Edit-control default: a tab stop every 32 dialog units, 8 average character widths.
constexpr int DefaultTabStops = 32;

} // namespace

TextFileReadResult ReadTextFile(const QString &fileName, QString &text, TextFileFormat &format)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return TextFileReadResult::CannotOpen;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return TextFileReadResult::CannotOpen;

    // Bytes that are not UTF-8 would come back as replacement characters and be lost at
    // the next save, so such a file is refused rather than opened.
    const bool byteOrderMark = bytes.startsWith(Utf8ByteOrderMark);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = decoder.decode(
        byteOrderMark ? QByteArrayView(bytes).sliced(Utf8ByteOrderMark.size()) : bytes);
    if (decoder.hasError())
        return TextFileReadResult::NotUtf8;

    format.lineEnd = firstLineEnd(decoded);
    format.byteOrderMark = byteOrderMark;
    text = std::move(decoded);
    return TextFileReadResult::Ok;
}

bool WriteTextFile(const QString &fileName, const QString &modelText, const TextFileFormat &format)
{
    QString fileText = PlainTextEditAdapter::toEditorText(modelText);
    if (format.lineEnd != QStringLiteral("\n"))
        fileText.replace(u'\n', format.lineEnd);
    QByteArray bytes = fileText.toUtf8();
    if (format.byteOrderMark)
        bytes.prepend(Utf8ByteOrderMark);

    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // An unfinished QSaveFile removes its temporary file and leaves the target alone.
    if (file.write(bytes) != bytes.size())
        return false;
    return file.commit();
}

QzCodeEditor::QzCodeEditor(QWidget *parent)
    : QPlainTextEdit(parent)
    , m_control(this)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(10);
    setFont(font);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setTabChangesFocus(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_control.setTabStops(DefaultTabStops);
}

QzCodeEditor::~QzCodeEditor() = default;

void QzCodeEditor::setTabSize(int n)
{
    if (n <= 0)
        ComponentError(this, QStringLiteral("Bad tab size"));
    SetMemoTabSize(m_control, n);
    FTabSize = n;
}

void QzCodeEditor::setFilename(const QString &s)
{
    if (IsBlank(s)) {
        FFilename.clear();
        m_format = TextFileFormat();
        clear();
        return;
    }
    LoadFromFile(s);
}

void QzCodeEditor::LoadFromFile(const QString &name)
{
    TextFileFormat format;
    const QString text = ReadTextFileOrRaise<QzCodeEditorError>(name, format);
    m_control.setText(text);
    m_format = format;
    FFilename = name;
    document()->setModified(false);
}

void QzCodeEditor::Save()
{
    if (FFilename.isEmpty())
        RaiseError<QzCodeEditorError>(QStringLiteral("No filename specified"));
    WriteTo(FFilename);
}

void QzCodeEditor::SaveAs(const QString &name)
{
    WriteTo(name);
    FFilename = name;
}

bool QzCodeEditor::Modified() const
{
    return document()->isModified();
}

void QzCodeEditor::WriteTo(const QString &name)
{
    if (!WriteTextFile(name, m_control.text(), m_format))
        RaiseErrorFmt<QzCodeEditorError>(QStringLiteral("Cannot create file %s"), {name});
    document()->setModified(false);
}
