#pragma once

#include "EditControl.h"
#include "QzExceptionUnit.h"

#include <QPlainTextEdit>
#include <QString>

QZ_DECLARE_ERROR(QzCodeEditorError);

// How a text file is stored on disk. Files are UTF-8; a file keeps the line ends it was
// read with and its byte-order mark, so that saving an unchanged file gives back the same
// bytes. A new file is written with LF.
struct TextFileFormat
{
    QString lineEnd = QStringLiteral("\n");
    bool byteOrderMark = false;
};

// Why a text file could not be read.
enum class TextFileReadResult { Ok, CannotOpen, NotUtf8 };

// Reads the whole file. On success text holds it with the line ends as found (any of CR LF,
// LF or CR, which the edit adapter takes as they are) and format says how to write it back.
// On failure text and format are left as they were.
TextFileReadResult ReadTextFile(const QString &fileName, QString &text, TextFileFormat &format);

// Reads the whole file as ReadTextFile does, raising ErrorClass "Cannot open file %s" (or
// "Cannot open file %s: it is not UTF-8 text") when it cannot.
template<class ErrorClass>
QString ReadTextFileOrRaise(const QString &fileName, TextFileFormat &format)
{
    QString text;
    switch (ReadTextFile(fileName, text, format)) {
    case TextFileReadResult::Ok:
        break;
    case TextFileReadResult::CannotOpen:
        RaiseErrorFmt<ErrorClass>(QStringLiteral("Cannot open file %s"), {fileName});
    case TextFileReadResult::NotUtf8:
        RaiseErrorFmt<ErrorClass>(QStringLiteral("Cannot open file %s: it is not UTF-8 text"),
                                  {fileName});
    }
    return text;
}

// Writes text of the CR LF model with the line ends of format. The file is replaced only
// when the new contents are complete on disk: on failure the old file stays whole.
bool WriteTextFile(const QString &fileName, const QString &modelText, const TextFileFormat &format);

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
