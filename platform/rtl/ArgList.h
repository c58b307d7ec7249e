#pragma once

#include "Object.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <concepts>
#include <initializer_list>
#include <vector>

// A currency value: a fixed-point number with four decimal places.
struct Currency
{
    qint64 scaled = 0; // the value times 10,000

    // Rounds to four decimals, half away from zero; NaN gives 0 and a value beyond the
    // range of `scaled` the nearest end of it.
    static Currency fromDouble(double value);
    double toDouble() const { return double(scaled) / 10000.0; }
};

// One value of an argument list. The kinds are those a format text may be given:
// every report, error and status message of the program is a format and such a list.
class Arg
{
public:
    enum class Kind {
        Integer,
        Boolean,
        Char,
        Extended,
        ShortText,
        Pointer,
        ZeroTerminatedText,
        Object,
        Class,
        WideChar,
        ZeroTerminatedWideText,
        Text,
        Currency,
        Variant,
    };

    template<std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char> && !std::same_as<T, char16_t>)
        Arg(T value)
        : m_kind(Kind::Integer)
        , m_integer(qint64(value))
    { }
    Arg(bool value);
    Arg(char value); // a character, read as Latin-1
    Arg(char16_t value); // a wide character
    Arg(QChar value); // a character (of the Char kind, not WideChar)
    Arg(double value);
    Arg(const QString &value);
    Arg(const char *value); // zero-terminated text, read as UTF-8; null is empty text
    Arg(const char16_t *value); // zero-terminated wide text
    Arg(const void *value); // pointer
    // An object reference formats as its class name (Object::className(), or the QObject's
    // meta-object class name), taken when the Arg is made; a null object as empty text.
    Arg(const ::Object *value);
    Arg(const QObject *value);
    Arg(::Currency value);
    Arg(const QVariant &value);

    static Arg shortText(const QString &value);
    // A class reference, named as the class is named in the source.
    static Arg classRef(const QString &className);
    template<class T>
    static Arg classOf()
    {
        return classRef(readableTypeName(typeid(T)));
    }

    Kind kind() const { return m_kind; }
    qint64 integer() const { return m_integer; }
    double extended() const { return m_extended; }
    // The text of a text, character, object or class argument (also of a wide
    // character or wide text, though toText() gives those as empty).
    const QString &text() const { return m_text; }
    const void *pointer() const { return m_pointer; }
    ::Currency currency() const { return ::Currency {m_integer}; }
    const QVariant &variant() const { return m_variant; }

    // The value as text: integers in decimal, Booleans as "True"/"False", a character as
    // itself, numbers by the general number-to-text conversion, texts unchanged, an object
    // or a class by its class name, a variant by its text; pointers and wide characters
    // or wide texts give empty text.
    QString toText() const;

private:
    Arg(Kind kind);

    Kind m_kind;
    qint64 m_integer = 0;
    double m_extended = 0.0;
    QString m_text;
    const void *m_pointer = nullptr;
    QVariant m_variant;
};

using ArgList = std::vector<Arg>;

// The general number-to-text conversion: up to 15 significant digits, no trailing zeros,
// an exponent ("1E20", "1.5E-7") when the fixed form would need more digits.
QString FloatToText(double value);
