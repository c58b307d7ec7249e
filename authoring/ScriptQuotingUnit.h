#pragma once

#include "ScriptLexerUnit.h"

#include <QObject>
#include <QStringList>

class EditControl;
class QTextBlock;
class QTextDocument;

// Whether a place in a script stands inside quoted text or a comment, as the script scanner
// reads them: completion and abbreviations leave such text as the user typed it.
//
// A key press must cost the same in a short script and in a long one, so the state at the
// end of each line is kept on the line's block of the editor's document (its user state),
// as a highlighter keeps its own: a question reads only the caret's line up to the caret.
// The states are worked out from the first line on when first needed; an edit works out the
// lines it touched again, and those after them only while their end states change.
class ScriptQuoting : public QObject
{
    Q_OBJECT

public:
    // The one of the document, made on the first call; the document owns it.
    static ScriptQuoting &of(QTextDocument *document);
    ~ScriptQuoting() override;

    // The state at a position of the document.
    ScriptTextState stateAt(int position);

private:
    explicit ScriptQuoting(QTextDocument *document);

    void contentsChange(int position, int removed, int added);
    // Works out the states of the lines through the given one.
    void knowThrough(int blockNumber);
    ScriptTextState stateBefore(const QTextBlock &block);
    int encode(const ScriptTextState &state);
    ScriptTextState decode(int userState) const;

    QTextDocument *m_document;
    // The lines whose end states are known: 0 through this one.
    int m_knownThrough = -1;
    int m_blockCount = 0;
    // The delimiters of dollar bodies open at a line's end; a user state holds one's index.
    QStringList m_delimiters;
};

// The edit's text before Offset leaves quoted text or a comment open. For a script editor
// this reads the caret's line alone (ScriptQuoting); a control held in memory is read from
// its start.
bool IsQuotedAt(const EditControl &Edit, int Offset);
