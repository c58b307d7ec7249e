#include "Format.h"

#include "Exception.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>

namespace {

constexpr int MaxFloatDigits = 18;

[[noreturn]] void invalid(const QString &fmt)
{
    throw EConvertError(QLatin1String("Format '") + fmt
                        + QLatin1String("' invalid or incompatible with argument"));
}

// NaN and the infinities, which no number form can show: "NAN", "INF", "-INF".
std::optional<QString> specialText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    return std::nullopt;
}

// The decimal digits of a finite, non-zero |value| rounded to `digits` significant digits,
// and the decimal exponent of the first of them. Qt's conversion rounds correctly.
struct Decimal
{
    QString digits;
    int exponent = 0;
};

Decimal decimalDigits(double value, int digits)
{
    const QString text = QString::number(std::fabs(value), 'e', digits - 1); // "d.ddde+XX"
    const qsizetype e = text.indexOf(QLatin1Char('e'));
    Decimal result;
    result.digits = text.left(e);
    result.digits.remove(QLatin1Char('.'));
    result.exponent = text.mid(e + 1).toInt();
    return result;
}

// The general form: `precision` significant digits, no trailing zeros, the exponent form
// ("1E20", "1.5E-7") when the exponent is below -4 or not below the precision.
QString generalText(double value, int precision)
{
    if (const auto special = specialText(value))
        return *special;
    if (value == 0)
        return QStringLiteral("0");
    Decimal d = decimalDigits(value, precision);
    qsizetype length = d.digits.size();
    while (length > 1 && d.digits.at(length - 1) == QLatin1Char('0'))
        --length;
    d.digits.truncate(length);

    QString text = value < 0 ? QStringLiteral("-") : QString();
    if (d.exponent < -4 || d.exponent >= precision) {
        text += d.digits.at(0);
        if (length > 1)
            text += QLatin1Char('.') + d.digits.mid(1);
        text += QLatin1Char('E') + QString::number(d.exponent);
    } else if (d.exponent < 0) {
        text += QLatin1String("0.") + QString(-d.exponent - 1, QLatin1Char('0')) + d.digits;
    } else {
        const qsizetype whole = d.exponent + 1;
        if (length <= whole) {
            text += d.digits + QString(whole - length, QLatin1Char('0'));
        } else {
            text += d.digits.left(whole) + QLatin1Char('.') + d.digits.mid(whole);
        }
    }
    return text;
}

// "-d.dddE+ddd": `precision` significant digits, a signed exponent of at least three digits.
QString exponentText(double value, int precision)
{
    if (const auto special = specialText(value))
        return *special;
    if (value == 0)
        value = 0.0; // no "-0"
    const QString text = QString::number(value, 'e', precision - 1);
    const qsizetype e = text.indexOf(QLatin1Char('e'));
    const int exponent = text.mid(e + 1).toInt();
    return text.left(e) + QLatin1Char('E') + QLatin1Char(exponent < 0 ? '-' : '+')
        + QString::number(std::abs(exponent)).rightJustified(3, QLatin1Char('0'));
}

// Drops the sign of a fixed text whose digits are all zero ("-0.00" after rounding).
QString withoutNegativeZero(QString text)
{
    if (text.startsWith(QLatin1Char('-'))) {
        bool nonZero = false;
        for (const QChar c : text)
            nonZero = nonZero || (c >= QLatin1Char('1') && c <= QLatin1Char('9'));
        if (!nonZero)
            text.remove(0, 1);
    }
    return text;
}

QString fixedText(double value, int decimals)
{
    if (const auto special = specialText(value))
        return *special;
    return withoutNegativeZero(QString::number(value, 'f', decimals));
}

// A currency value in fixed form, exactly: rounded half away from zero when fewer than its
// four decimals are asked for.
QString fixedCurrencyText(qint64 scaled, int decimals)
{
    const bool negative = scaled < 0;
    quint64 magnitude = negative ? 0 - quint64(scaled) : quint64(scaled);
    quint64 unit = 10000; // the amount of one whole unit in `magnitude`
    if (decimals < 4) {
        quint64 divisor = 1;
        for (int i = decimals; i < 4; ++i)
            divisor *= 10;
        magnitude = magnitude / divisor + (magnitude % divisor >= divisor / 2 ? 1 : 0);
        unit /= divisor;
    }
    QString text = QString::number(magnitude / unit);
    if (decimals > 0) {
        const int kept = decimals < 4 ? decimals : 4;
        text += QLatin1Char('.')
            + QString::number(magnitude % unit).rightJustified(kept, QLatin1Char('0'));
        if (decimals > 4)
            text += QString(decimals - 4, QLatin1Char('0'));
    }
    return withoutNegativeZero(negative ? QLatin1Char('-') + text : text);
}

// Inserts "," between the groups of three digits of the whole part of a fixed text.
QString withThousands(const QString &fixed)
{
    const qsizetype start = fixed.startsWith(QLatin1Char('-')) ? 1 : 0;
    qsizetype end = fixed.indexOf(QLatin1Char('.'));
    if (end < 0)
        end = fixed.size();
    QString text = fixed;
    for (qsizetype at = end - 3; at > start; at -= 3)
        text.insert(at, QLatin1Char(','));
    return text;
}

QString zeroPadded(const QString &digits, qint64 minimum)
{
    return minimum > digits.size() ? digits.rightJustified(minimum, QLatin1Char('0')) : digits;
}

// The unsigned reading of an integer for "%u" and "%x": a negative value that fits 32 bits
// as its 32-bit two's complement, any other negative value as its 64-bit one.
quint64 unsignedValue(qint64 value)
{
    if (value < 0 && value >= std::numeric_limits<qint32>::min())
        return quint32(qint32(value));
    return quint64(value);
}

// One directive as written: "%" [index ":"] ["-"] [width] ["." precision] type, its
// numbers read (those given by "*" taken from the arguments) and kept within their limits.
struct Specifier
{
    bool left = false; // pad on the right
    std::optional<qint64> width;
    std::optional<qint64> precision;
    char16_t type = 0; // in lower case
};

// Walks the format text and its arguments: the literal text between directives, each
// directive's specifier, and the argument it formats.
class FormatReader
{
public:
    FormatReader(const QString &fmt, const ArgList &args)
        : m_fmt(fmt)
        , m_args(args)
    { }

    bool atEnd() const { return m_at >= m_fmt.size(); }

    // The text up to the next directive; a "%%" gives a percent sign. Empty at a directive.
    QStringView literal()
    {
        if (peek() == u'%' && m_at + 1 < m_fmt.size() && m_fmt.at(m_at + 1) == u'%') {
            m_at += 2;
            return QStringView(m_fmt).mid(m_at - 1, 1);
        }
        if (peek() == u'%')
            return {};
        qsizetype next = m_fmt.indexOf(QLatin1Char('%'), m_at);
        if (next < 0)
            next = m_fmt.size();
        const QStringView text = QStringView(m_fmt).mid(m_at, next - m_at);
        m_at = next;
        return text;
    }

    // Reads the directive at the "%" here. An index moves the argument position.
    Specifier specifier()
    {
        ++m_at; // the "%"
        Specifier directive;
        directive.width = number();
        if (peek() == u':') {
            if (!directive.width || *directive.width < 0)
                invalid(m_fmt);
            m_argPos = size_t(*directive.width);
            directive.width.reset();
            ++m_at;
        }
        if (!directive.width) {
            if (peek() == u'-') {
                directive.left = true;
                ++m_at;
            }
            directive.width = number();
        }
        if (peek() == u'.') {
            ++m_at;
            directive.precision = number().value_or(0);
        }
        if (directive.width
            && (*directive.width > MaxFormatWidth || *directive.width < -MaxFormatWidth))
            invalid(m_fmt);
        if (directive.precision && *directive.precision > MaxFormatWidth)
            invalid(m_fmt);
        if (directive.width
            && *directive.width < 0) { // only from "*": pads on the right, as "-" does
            directive.left = true;
            directive.width = -*directive.width;
        }
        if (directive.precision && *directive.precision < 0) // only from "*": as if none were given
            directive.precision.reset();

        directive.type = peek();
        if (directive.type >= u'A' && directive.type <= u'Z')
            directive.type = char16_t(directive.type - u'A' + u'a');
        if (directive.type == 0)
            invalid(m_fmt);
        ++m_at;
        return directive;
    }

    const Arg &nextArg()
    {
        if (m_argPos >= m_args.size())
            invalid(m_fmt);
        return m_args[m_argPos++];
    }

private:
    char16_t peek() const { return m_at < m_fmt.size() ? m_fmt.at(m_at).unicode() : char16_t(0); }

    // A decimal number or "*"; none when neither is there. A number is saturated just past
    // every limit, so that a long run of digits neither overflows nor passes a check.
    std::optional<qint64> number()
    {
        if (peek() == u'*') {
            ++m_at;
            const Arg &arg = nextArg();
            if (arg.kind() != Arg::Kind::Integer)
                invalid(m_fmt);
            return arg.integer();
        }
        if (peek() < u'0' || peek() > u'9')
            return std::nullopt;
        qint64 value = 0;
        for (; peek() >= u'0' && peek() <= u'9'; ++m_at)
            value = std::min<qint64>(value * 10 + (peek() - u'0'), qint64(1) << 40);
        return value;
    }

    const QString &m_fmt;
    const ArgList &m_args;
    qsizetype m_at = 0;
    size_t m_argPos = 0;
};

// "%d", "%u" and "%x" of an Integer argument.
QString integerText(const Specifier &directive, qint64 value)
{
    const qint64 digits = directive.precision.value_or(0);
    switch (directive.type) {
    case u'd': {
        QString text = zeroPadded(QString::number(value).remove(QLatin1Char('-')), digits);
        return value < 0 ? QLatin1Char('-') + text : text;
    }
    case u'u':
        return zeroPadded(QString::number(unsignedValue(value)), digits);
    default: // 'x'
        return zeroPadded(QString::number(unsignedValue(value), 16).toUpper(), digits);
    }
}

// "%e", "%g", "%f", "%n" and "%m" of an Extended or a Currency argument.
QString numberText(const Specifier &directive, const Arg &arg)
{
    const bool currency = arg.kind() == Arg::Kind::Currency;
    const double number = currency ? arg.currency().toDouble() : arg.extended();
    if (directive.type == u'e' || directive.type == u'g') {
        const int significant = directive.precision
            ? int(std::clamp<qint64>(*directive.precision, 1, MaxFloatDigits))
            : 15;
        return directive.type == u'e' ? exponentText(number, significant)
                                      : generalText(number, significant);
    }
    const int decimals
        = directive.precision ? int(std::min<qint64>(*directive.precision, MaxFloatDigits)) : 2;
    QString text = currency ? fixedCurrencyText(arg.currency().scaled, decimals)
                            : fixedText(number, decimals);
    if (directive.type == u'f' || specialText(number))
        return text;
    text = withThousands(text);
    if (directive.type == u'm')
        text.insert(text.startsWith(QLatin1Char('-')) ? 1 : 0, QLatin1Char('$'));
    return text;
}

// "%s": any argument as text, cut at the precision but never between the halves of a
// surrogate pair.
QString textOf(const Specifier &directive, const Arg &arg)
{
    QString text = arg.toText();
    if (directive.precision && text.size() > *directive.precision) {
        qsizetype keep = *directive.precision;
        if (keep > 0 && text.at(keep - 1).isHighSurrogate() && text.at(keep).isLowSurrogate())
            --keep;
        text.truncate(keep);
    }
    return text;
}

// The argument converted as the directive's type asks, or the error when the type does not
// fit the argument's kind.
QString converted(const QString &fmt, const Specifier &directive, const Arg &arg)
{
    const Arg::Kind kind = arg.kind();
    switch (directive.type) {
    case u'd':
    case u'u':
    case u'x':
        if (kind != Arg::Kind::Integer)
            invalid(fmt);
        return integerText(directive, arg.integer());
    case u'e':
    case u'g':
    case u'f':
    case u'n':
    case u'm':
        if (kind != Arg::Kind::Extended && kind != Arg::Kind::Currency)
            invalid(fmt);
        return numberText(directive, arg);
    case u'p':
        if (kind != Arg::Kind::Pointer)
            invalid(fmt);
        return QString::number(quintptr(arg.pointer()), 16)
            .toUpper()
            .rightJustified(2 * sizeof(quint64), QLatin1Char('0'));
    case u's':
        return textOf(directive, arg);
    default:
        invalid(fmt);
    }
}

// The text padded with blanks to the directive's width, on the left or with "-" on the right.
QString padded(const QString &text, const Specifier &directive)
{
    if (!directive.width || *directive.width <= text.size())
        return text;
    const QString blanks(*directive.width - text.size(), QLatin1Char(' '));
    return directive.left ? text + blanks : blanks + text;
}

} // namespace

QString FloatToText(double value)
{
    return generalText(value, 15);
}

QString Format(const QString &fmt, const ArgList &args)
{
    QString result;
    FormatReader reader(fmt, args);
    while (!reader.atEnd()) {
        const QStringView text = reader.literal();
        if (!text.isEmpty()) {
            result += text;
            continue;
        }
        const Specifier directive = reader.specifier();
        result += padded(converted(fmt, directive, reader.nextArg()), directive);
    }
    return result;
}
