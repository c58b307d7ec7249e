#pragma once

#include "EditControl.h"
#include "QzExceptionUnit.h"
#include "RegularFile.h"

#include <QPlainTextEdit>
#include <QString>

QZ_DECLARE_ERROR(QzCodeEditorError);

// The encodings a script file is read and written in.
enum class TextEncoding { Utf8, Windows1252 };

// How a text file is stored on disk. A file that is valid UTF-8 is read as UTF-8, any other as
// Windows-1252 (the 8-bit text of files written on Windows systems, in which every byte is a
// character); it is written back in the same encoding, with the line ends of its first line
// break and its byte-order mark. A new file is UTF-8 with LF.
struct TextFileFormat
{
    QString lineEnd = QStringLiteral("\n");
    bool byteOrderMark = false;
    TextEncoding encoding = TextEncoding::Utf8;
    // The file's bytes as last read, kept only when its text written back in this format
    // would not give them (line ends of more than one kind, a paragraph separator): a save of
    // that same text then writes exactly these bytes, so a file opened and saved unchanged
    // keeps every byte. Any other file's text gives its bytes back by itself, and a script
    // of 100 MB need not be held twice more.
    QByteArray bytes;
};

// The largest file read as text (1 GiB): a script is edited whole in memory.
constexpr qint64 MaxTextFileBytes = MaxWholeFileBytes;

// Why a text file could not be read.
enum class TextFileReadResult { Ok, CannotOpen, NotRegular, TooLarge };

// Reads the whole file, opening only a regular file of at most MaxTextFileBytes and never
// waiting on a named pipe or a device. On success text holds it with every line break as LF
// (the edit adapter's own form, which it takes as it is) and format says how to write it
// back. On failure text and format are left as they were.
TextFileReadResult ReadTextFile(const QString &fileName, QString &text, TextFileFormat &format);

// The message of a failed read, with one %s for the file's name.
QString TextFileReadMessage(TextFileReadResult result);

// Reads the whole file as ReadTextFile does, raising ErrorClass "Cannot open file %s" (with
// the reason when it is the file's type or size) when it cannot.
template<class ErrorClass>
QString ReadTextFileOrRaise(const QString &fileName, TextFileFormat &format)
{
    QString text;
    const TextFileReadResult result = ReadTextFile(fileName, text, format);
    if (result != TextFileReadResult::Ok)
        RaiseErrorFmt<ErrorClass>(TextFileReadMessage(result), {fileName});
    return text;
}

// Writes text of the CR LF model in the encoding and with the line ends of format. Text that
// Windows-1252 cannot hold is written as UTF-8 rather than lose characters, and format then
// says UTF-8 from here on. The file is replaced only when the new contents are complete on
// disk: on failure the old file stays whole and format is left as it was.
bool WriteTextFile(const QString &fileName, const QString &modelText, TextFileFormat &format);

// A plain-text editor set up for code: a fixed-pitch font, tabs and line breaks typed into
// the text, no word wrap and a tab size of its own. It can be bound to a file, which it
// loads when its Filename is set and writes back on request.
class QzCodeEditor : public QPlainTextEdit
{
    Q_OBJECT
    Q_PROPERTY(int TabSize READ TabSize WRITE setTabSize)
    Q_PROPERTY(QString Filename READ Filename WRITE setFilename)

public:
    // TabSize reads 12 but is not applied: the stops stay every 8 average character widths,
    // the default of an edit control, until TabSize is assigned.
    explicit QzCodeEditor(QWidget *parent = nullptr);
    ~QzCodeEditor() override;

    // Distance between tab stops in dialog units (a quarter of the average character
    // width). A value of 0 or less is refused with the "Bad tab size" component error
    // (a message box, then the silent abort) and changes nothing.
    int TabSize() const { return FTabSize; }
    void setTabSize(int n);

    // A blank name unbinds the editor and clears its text; any other name loads that file.
    const QString &Filename() const { return FFilename; }
    void setFilename(const QString &s);

    // Each leaves the text not modified (the document's own modified flag). A file that
    // cannot be read raises QzCodeEditorError "Cannot open file %s", one that cannot be
    // written "Cannot create file %s"; then text, Filename and the modified flag stay.
    virtual void LoadFromFile(const QString &name);
    // Writes to Filename; with none, raises QzCodeEditorError "No filename specified".
    virtual void Save();
    virtual void SaveAs(const QString &name);

    bool Modified() const;

    // The text as the edit-control routines see it (CR LF line breaks).
    EditControl &Control() { return m_control; }

private:
    void WriteTo(const QString &name);

    QString FFilename;
    int FTabSize = 12;
    TextFileFormat m_format;
    PlainTextEditAdapter m_control;
};
