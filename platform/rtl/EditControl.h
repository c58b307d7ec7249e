#pragma once

#include <QString>

class QPlainTextEdit;
class QTextBlock;

// What the edit-control routines see of a multi-line edit: its text with every line break
// as CR LF (two characters), and a selection given by a start offset (from 0) and a length.
// Only PlainTextEditAdapter converts between this model and a Qt editor's document.
class EditControl
{
public:
    virtual ~EditControl();

    virtual QString text() const = 0;
    virtual void setText(const QString &text) = 0;
    virtual int selStart() const = 0;
    virtual int selLength() const = 0;
    // Selects length characters from start; a length of 0 places the caret at start.
    virtual void setSelection(int start, int length) = 0;
    // Replaces the selection; the caret ends after the new text, nothing selected.
    virtual void replaceSelection(const QString &text) = 0;
    virtual void setFocus() = 0;
    // One tab stop every n dialog units (a quarter of the average character width).
    virtual void setTabStops(int dialogUnits) = 0;

    // Reading a part of the text without copying all of it: a key handler looks only at
    // the caret's line or at the characters just before the caret, so that a key costs
    // the same in a short script and in a long one. Offsets are those of text().
    virtual int textLength() const;
    // The character at offset, the CR and the LF of a line break included; a null
    // character outside the text.
    virtual QChar charAt(int offset) const;
    // At most length characters from start, clipped to the text.
    virtual QString textRange(int start, int length) const;
    // Where the line that holds offset begins, and where it ends: the offset of its line
    // break, or the end of the text. An offset inside a line break belongs to the line
    // that the break ends.
    virtual int lineStart(int offset) const;
    virtual int lineEnd(int offset) const;
};

// An edit control held in memory: the model itself, for logic that needs no window.
class TextEditControl : public EditControl
{
public:
    explicit TextEditControl(const QString &text = QString());

    QString text() const override { return m_text; }
    void setText(const QString &text) override;
    int selStart() const override { return m_start; }
    int selLength() const override { return m_length; }
    void setSelection(int start, int length) override;
    void replaceSelection(const QString &text) override;
    void setFocus() override { ++focusCount; }
    void setTabStops(int dialogUnits) override { tabStops = dialogUnits; }

    int focusCount = 0;
    int tabStops = 0;

private:
    QString m_text;
    int m_start = 0;
    int m_length = 0;
};

// The one adapter between the CR LF model and a QPlainTextEdit, whose document holds one
// separator per line break (U+2029 in selected text).
class PlainTextEditAdapter : public EditControl
{
public:
    explicit PlainTextEditAdapter(QPlainTextEdit *edit);

    QString text() const override;
    void setText(const QString &text) override;
    int selStart() const override;
    int selLength() const override;
    void setSelection(int start, int length) override;
    void replaceSelection(const QString &text) override;
    void setFocus() override;
    void setTabStops(int dialogUnits) override;

    int textLength() const override;
    QChar charAt(int offset) const override;
    QString textRange(int start, int length) const override;
    int lineStart(int offset) const override;
    int lineEnd(int offset) const override;

    // Offsets of the model to positions of the document and back. A model offset between
    // the CR and the LF of a break maps to the end of that line.
    int documentPosition(int offset) const;
    int modelOffset(int position) const;

    // Text as the model has it from text as the editor gives it (U+2029, LF, CR LF or CR
    // breaks all become CR LF), and back (every kind of break becomes LF).
    static QString toModelText(const QString &editorText);
    static QString toEditorText(QString modelText);

    // The editor itself, for parts that keep state of their own on its document.
    QPlainTextEdit *editor() const { return m_edit; }

private:
    // Where reads near the caret begin their search.
    QTextBlock caretBlock() const;

    QPlainTextEdit *m_edit;
};
