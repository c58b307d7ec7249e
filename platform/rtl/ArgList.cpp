/*
 * Builds tagged values for argument lists and turns them into text. The constructors set a kind
 * and the fields it uses, leaving the others at their defaults, and toText() chooses the field to
 * read by that kind. Integers, Booleans, character codes and scaled currency share m_integer, so
 * its meaning depends on the kind.
 */
#include "ArgList.h"

#include <cmath>
#include <limits>

Currency Currency::fromDouble(double value)
{
    // For example 1.23456 scales to 12345.6 and rounds to 12346, which reads back as 1.2346.
    const double scaled = std::round(value * 10000.0);
    if (std::isnan(scaled))
        return Currency {0};
    // 2^63 is exact as a double; anything at or beyond it does not fit a qint64.
    constexpr double limit = 9223372036854775808.0;
    // Converting a double outside the range of qint64 is undefined, so both ends are caught before
    // the cast.
    if (scaled >= limit)
        return Currency {std::numeric_limits<qint64>::max()};
    // Strictly less, because -2^63 itself fits.
    if (scaled < -limit)
        return Currency {std::numeric_limits<qint64>::min()};
    return Currency {qint64(scaled)};
}

Arg::Arg(Kind kind)
    : m_kind(kind)
{ }

Arg::Arg(bool value)
    : m_kind(Kind::Boolean)
    , m_integer(value ? 1 : 0)
{ }

// Going through uchar keeps codes above 127 positive where char is signed: byte 0xE9 gives 233,
// not -23.
Arg::Arg(char value)
    : m_kind(Kind::Char)
    , m_integer(uchar(value))
    , m_text(QChar::fromLatin1(value))
{ }

Arg::Arg(char16_t value)
    : m_kind(Kind::WideChar)
    , m_integer(value)
    , m_text(QChar(value))
{ }

Arg::Arg(QChar value)
    : m_kind(Kind::Char)
    , m_integer(value.unicode())
    , m_text(value)
{ }

Arg::Arg(double value)
    : m_kind(Kind::Extended)
    , m_extended(value)
{ }

Arg::Arg(const QString &value)
    : m_kind(Kind::Text)
    , m_text(value)
{ }

// The text is copied, while the pointer still refers to the caller's buffer and is valid only as
// long as that is.
Arg::Arg(const char *value)
    : m_kind(Kind::ZeroTerminatedText)
    , m_text(value ? QString::fromUtf8(value) : QString())
    , m_pointer(value)
{ }

Arg::Arg(const char16_t *value)
    : m_kind(Kind::ZeroTerminatedWideText)
    , m_text(value ? QString::fromUtf16(value) : QString())
    , m_pointer(value)
{ }

Arg::Arg(const void *value)
    : m_kind(Kind::Pointer)
    , m_pointer(value)
{ }

Arg::Arg(const ::Object *value)
    : m_kind(Kind::Object)
    , m_text(value ? value->className() : QString())
    , m_pointer(value)
{ }

Arg::Arg(const QObject *value)
    : m_kind(Kind::Object)
    , m_text(value ? QString::fromLatin1(value->metaObject()->className()) : QString())
    , m_pointer(value)
{ }

// Kept scaled: 1.5 is stored as 15000, which is also what integer() returns.
Arg::Arg(::Currency value)
    : m_kind(Kind::Currency)
    , m_integer(value.scaled)
{ }

Arg::Arg(const QVariant &value)
    : m_kind(Kind::Variant)
    , m_variant(value)
{ }

// A factory, since a QString passed to a constructor already means Kind::Text.
Arg Arg::shortText(const QString &value)
{
    Arg arg(Kind::ShortText);
    arg.m_text = value;
    return arg;
}

Arg Arg::classRef(const QString &className)
{
    Arg arg(Kind::Class);
    arg.m_text = className;
    return arg;
}

QString Arg::toText() const
{
    switch (m_kind) {
    case Kind::Integer:
        return QString::number(m_integer);
    case Kind::Boolean:
        return m_integer != 0 ? QStringLiteral("True") : QStringLiteral("False");
    case Kind::Extended:
        return FloatToText(m_extended);
    case Kind::Currency:
        return FloatToText(currency().toDouble());
    case Kind::Char:
    case Kind::ShortText:
    case Kind::ZeroTerminatedText:
    case Kind::Text:
    case Kind::Object:
    case Kind::Class:
        return m_text;
    case Kind::Variant:
        return m_variant.toString();
    case Kind::Pointer:
    case Kind::WideChar:
    case Kind::ZeroTerminatedWideText:
        return QString();
    }
    return QString();
}

// FloatToText is defined in Format.cpp, next to the number forms of Format that share its
// digit generation.
