#pragma once

#include "Object.h"
#include "QzExceptionUnit.h"

#include <QChar>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

QZ_DECLARE_ERROR(QzMacroerror);

// Yields the value of a symbol: name is the symbol as written between the braces, in the
// letter case the user wrote; value starts out empty.
using QzMacroValueProc = std::function<void(const QString &name, QString &value)>;

// The registered symbol names, each with its value procedure. Names are kept in lower case
// and found without regard to letter case.
class QzMacroTokenList : public Object
{
public:
    QzMacroTokenList();
    ~QzMacroTokenList() override;

    // A name already registered in any letter case raises QzMacroerror
    // "Attempt to add duplicate token: <name as passed>".
    void Add(const QString &name, const QzMacroValueProc &proc);
    // What the name's procedure yields, called with the name as passed; empty text for a
    // name that is not registered.
    QString Lookup(const QString &name) const;

private:
    struct Token
    {
        QString name;
        QzMacroValueProc proc;
    };

    std::vector<Token>::const_iterator lowerBound(const QString &name) const;

    std::vector<Token> m_tokens;
};

// Turns the stored text of a macro into the text that goes into a script:
//   "{name}"   the value of the symbol (at most 15 characters, taken as written: blanks and
//              backslashes belong to the name; references do not nest)
//   "\n" "\N"  carriage return and line feed
//   "\t" "\T"  a tab
//   "\c"       the character c itself (so "\\", "\{" and "\}" give those characters)
// Values are inserted as they are, never expanded again. An expansion holds at most 4095
// characters before the optional trailing blank. Every failure is a QzMacroerror; whatever
// a value procedure raises reaches the caller unchanged.
class QzMacroExpander : public Object
{
public:
    QzMacroExpander();
    ~QzMacroExpander() override;

    QzMacroExpander(const QzMacroExpander &) = delete;
    QzMacroExpander &operator=(const QzMacroExpander &) = delete;

    void AddToken(const QString &name, const QzMacroValueProc &proc);
    // The expanded text, followed by one blank when trailingSpace is set. One expansion at a
    // time: a value procedure must not expand text with the same expander.
    QString Expand(const QString &input, bool trailingSpace);

private:
    bool AtSymbolStart() const;
    QString ReadSymbol();
    void EmitSymbolValue(const QString &name);
    void CopyChar();
    void CopyEscape();
    void NextInput();
    void NextOutput();

    // The character at a 1-based input position; the position just past the end reads as a
    // zero character.
    QChar InputAt(qsizetype pos) const;
    void WriteOutput(QChar c);

    std::unique_ptr<QzMacroTokenList> FTokens;
    const QChar FOpenChar;
    const QChar FCloseChar;
    qsizetype FInPos = 1;
    int FOutPos = 1;
    QString FOutput;
    QString FInput;
};
