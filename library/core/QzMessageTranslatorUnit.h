#pragma once

#include "ArgList.h"
#include "QzExceptionUnit.h"

#include <QObject>
#include <QString>
#include <QStringList>

// A message file that cannot be read or written: "Cannot open file <name>" or
// "Cannot create file <name>".
QZ_DECLARE_ERROR(QzMessageTranslatorError);

// Translates message formats and their arguments before they are formatted. Each line of
// Messages is a key, "=" and a value: the key is the text before the first "=", trimmed and
// matched without regard to letter case; the value is at most 128 characters after the "=",
// then trimmed. A line without "=" never matches, and of two lines with the same key the
// first wins.
//
// With a MessageFile named, the lines live in that file (plain text, CR LF after each line;
// CR, LF or CR LF read as a line end): naming an existing file loads it, naming a new one
// writes the current lines into it, and every SetMessages writes them again.
class QzMessageTranslator : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QStringList Messages READ Messages WRITE SetMessages)
    Q_PROPERTY(QString MessageFile READ MessageFile WRITE SetMessageFile)
    Q_PROPERTY(bool Translate READ Translate WRITE SetTranslate)

public:
    explicit QzMessageTranslator(QObject *parent = nullptr);
    ~QzMessageTranslator() override;

    // The value of the first line whose key is Message, or Message unchanged when no line
    // matches or translation is off.
    QString TranslateText(const QString &message) const;
    // The texts of the first four arguments and then Fmt, each passed through TranslateText,
    // and the translated format formatted with the four translated texts (so formats place
    // every argument with "%s"). A format that does not fit raises EConvertError.
    QString TranslateFmt(const QString &fmt, const ArgList &args) const;

    const QStringList &Messages() const { return FMessages; }
    // Takes a copy of the lines and, with a message file named, writes them to it.
    void SetMessages(const QStringList &lines);
    const QString &MessageFile() const { return FMessageFile; }
    // A blank name only records itself; an existing file replaces the lines with its own; a
    // new file is created holding the current lines.
    void SetMessageFile(const QString &name);
    bool Translate() const { return FTranslate; }
    void SetTranslate(bool on) { FTranslate = on; }
    // The lines belong in a form description only when no message file keeps them.
    bool IsMessagesStored() const;

    // Loads the lines from the message file when one is named, as a window does once it has
    // set the translator's properties.
    void Loaded();

private:
    void SyncMessageFile(const QString &name, QStringList &lines);

    QStringList FMessages;
    QString FMessageFile;
    bool FTranslate = true;
};
