#include "QzCodeEditorUnit.h"

#include "QzUtilsUnit.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QTextDocument>

#include <algorithm>
#include <iterator>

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

// The characters of the Windows-1252 codes 0x80 to 0x9F. The five codes the code page leaves
// unassigned (0x81, 0x8D, 0x8F, 0x90, 0x9D) read as the control characters of the same number,
// as Windows reads them, so that every byte reads as a character and writes back as itself.
constexpr char16_t Windows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 0x88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 0x98
};

QString decodeWindows1252(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char byte : bytes) {
        const auto code = static_cast<unsigned char>(byte);
        *out++ = (code >= 0x80 && code < 0xA0) ? QChar(Windows1252High[code - 0x80]) : QChar(code);
    }
    return text;
}

// False when the text holds a character that Windows-1252 has no code for.
bool encodeWindows1252(const QString &text, QByteArray &bytes)
{
    QByteArray result(text.size(), Qt::Uninitialized);
    char *out = result.data();
    for (const QChar c : text) {
        const char16_t code = c.unicode();
        if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) {
            *out++ = char(code);
            continue;
        }
        const char16_t *end = std::end(Windows1252High);
        const char16_t *found = std::find(std::begin(Windows1252High), end, code);
        if (found == end)
            return false;
        *out++ = char(0x80 + (found - std::begin(Windows1252High)));
    }
    bytes = std::move(result);
    return true;
}

// The text of a file's bytes as UTF-8, after its byte-order mark; false when they are not
// UTF-8.
bool decodeUtf8(const QByteArray &bytes, bool byteOrderMark, QString &text)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = decoder.decode(
        byteOrderMark ? QByteArrayView(bytes).sliced(Utf8ByteOrderMark.size()) : bytes);
    if (decoder.hasError())
        return false;
    text = std::move(decoded);
    return true;
}

// The text that the kept bytes of format were read as.
QString textOf(const TextFileFormat &format)
{
    QString text;
    if (format.encoding == TextEncoding::Utf8
        && decodeUtf8(format.bytes, format.byteOrderMark, text))
        return text;
    return decodeWindows1252(format.bytes);
}

// True when every line break of text is lineEnd, so that text written with lineEnd for each
// break is text itself. The breaks are those of the CR LF model: CR LF, LF, CR and the
// paragraph separator.
bool breaksAreAll(QStringView text, const QString &lineEnd)
{
    if (text.contains(QChar::ParagraphSeparator))
        return false;
    if (lineEnd == QStringLiteral("\n"))
        return !text.contains(u'\r');
    if (lineEnd == QStringLiteral("\r"))
        return !text.contains(u'\n');
    // CR LF: each CR is followed by an LF, and there are no more LFs than CRs.
    qsizetype crs = 0;
    for (qsizetype at = text.indexOf(u'\r'); at >= 0; at = text.indexOf(u'\r', at + 1)) {
        if (at + 1 >= text.size() || text.at(at + 1) != u'\n')
            return false;
        ++crs;
    }
    return text.count(u'\n') == crs;
}

// Text of the CR LF model with every line break written as lineEnd, in one pass: replacing
// each LF in turn moves the rest of the text each time, which takes seconds in a long script.
QString withLineEnds(const QString &modelText, const QString &lineEnd)
{
    // The editor's text has CR LF breaks already, as a file from Windows does.
    if (lineEnd == QStringLiteral("\r\n") && breaksAreAll(modelText, lineEnd))
        return modelText;
    QString lines = PlainTextEditAdapter::toEditorText(modelText);
    if (lineEnd == QStringLiteral("\n"))
        return lines;
    const qsizetype breaks = lines.count(u'\n');
    QString result(lines.size() + breaks * (lineEnd.size() - 1), Qt::Uninitialized);
    const QChar *const from = lines.constData();
    QChar *out = result.data();
    qsizetype start = 0;
    for (qsizetype at = lines.indexOf(u'\n'); at >= 0; at = lines.indexOf(u'\n', start)) {
        out = std::copy(from + start, from + at, out);
        out = std::copy(lineEnd.cbegin(), lineEnd.cend(), out);
        start = at + 1;
    }
    std::copy(from + start, from + lines.size(), out);
    return result;
}

// Edit-control default: a tab stop every 32 dialog units, 8 average character widths.
constexpr int DefaultTabStops = 32;

} // namespace

TextFileReadResult ReadTextFile(const QString &fileName, QString &text, TextFileFormat &format)
{
    RegularFile file(fileName);
    QByteArray bytes;
    if (!file.isOpen() || !file.readAll(bytes, MaxTextFileBytes)) {
        switch (file.status()) {
        case RegularFile::Status::NotRegular:
            // A folder is no file to the user, who needs no reason given.
            return S_ISDIR(file.info().st_mode) ? TextFileReadResult::CannotOpen
                                                : TextFileReadResult::NotRegular;
        case RegularFile::Status::TooLarge:
            return TextFileReadResult::TooLarge;
        default:
            return TextFileReadResult::CannotOpen;
        }
    }

    // A file that is not UTF-8 comes from an 8-bit system; Windows-1252 reads every byte of
    // it as a character, so nothing of it is lost on the way through the editor.
    bool byteOrderMark = bytes.startsWith(Utf8ByteOrderMark);
    TextEncoding encoding = TextEncoding::Utf8;
    QString decoded;
    if (!decodeUtf8(bytes, byteOrderMark, decoded)) {
        encoding = TextEncoding::Windows1252;
        byteOrderMark = false;
        decoded = decodeWindows1252(bytes);
    }

    format.lineEnd = firstLineEnd(decoded);
    format.byteOrderMark = byteOrderMark;
    format.encoding = encoding;
    // Valid UTF-8 and Windows-1252 both give their bytes back from their text; only the
    // line breaks can come back otherwise.
    format.bytes = breaksAreAll(decoded, format.lineEnd) ? QByteArray() : std::move(bytes);
    text = PlainTextEditAdapter::toEditorText(std::move(decoded));
    return TextFileReadResult::Ok;
}

QString TextFileReadMessage(TextFileReadResult result)
{
    switch (result) {
    case TextFileReadResult::NotRegular:
        return QStringLiteral("Cannot open file %s: it is not a regular file");
    case TextFileReadResult::TooLarge:
        return QStringLiteral("Cannot open file %s: it is larger than 1 GiB, more than a script "
                              "may hold");
    default:
        return QStringLiteral("Cannot open file %s");
    }
}

bool WriteTextFile(const QString &fileName, const QString &modelText, TextFileFormat &format)
{
    QByteArray bytes;
    TextEncoding encoding = format.encoding;
    const bool keptBytes
        = !format.bytes.isEmpty() && modelText == PlainTextEditAdapter::toModelText(textOf(format));
    if (keptBytes) {
        bytes = format.bytes;
    } else {
        const QString fileText = withLineEnds(modelText, format.lineEnd);
        if (encoding == TextEncoding::Windows1252 && !encodeWindows1252(fileText, bytes))
            encoding = TextEncoding::Utf8;
        if (encoding == TextEncoding::Utf8) {
            bytes = fileText.toUtf8();
            if (format.byteOrderMark)
                bytes.prepend(Utf8ByteOrderMark);
        }
    }

    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // An unfinished QSaveFile removes its temporary file and leaves the target alone. The
    // flush comes first because commit() does not report a failed write of its buffer.
    if (file.write(bytes) != bytes.size() || !file.flush() || !file.commit())
        return false;
    format.encoding = encoding;
    // Bytes written from the text come back from it at the next save.
    if (!keptBytes)
        format.bytes.clear();
    return true;
}

QzCodeEditor::QzCodeEditor(QWidget *parent)
    : QPlainTextEdit(parent)
    , m_control(this)
{
    setFont(FixedPitchFont(10));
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
