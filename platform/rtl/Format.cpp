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

} // namespace

QString FloatToText(double value)
{
    return generalText(value, 15);
}

QString Format(const QString &fmt, const ArgList &args)
{
    QString result;
    const qsizetype n = fmt.size();
    qsizetype i = 0;
    size_t argPos = 0;

    auto peek = [&]() {
        return i < n ? fmt.at(i).unicode() : char16_t(0);
    };
    auto nextArg = [&]() -> const Arg & {
        if (argPos >= args.size())
            invalid(fmt);
        return args[argPos++];
    };
    // A decimal number or "*"; none when neither is there. A number is saturated just past
    // every limit, so that a long run of digits neither overflows nor passes a check.
    auto readNumber = [&]() -> std::optional<qint64> {
        if (peek() == u'*') {
            ++i;
            const Arg &arg = nextArg();
            if (arg.kind() != Arg::Kind::Integer)
                invalid(fmt);
            return arg.integer();
        }
        if (peek() < u'0' || peek() > u'9')
            return std::nullopt;
        qint64 value = 0;
        for (; peek() >= u'0' && peek() <= u'9'; ++i)
            value = std::min<qint64>(value * 10 + (peek() - u'0'), qint64(1) << 40);
        return value;
    };

    while (i < n) {
        if (fmt.at(i) != QLatin1Char('%')) {
            qsizetype next = fmt.indexOf(QLatin1Char('%'), i);
            if (next < 0)
                next = n;
            result += QStringView(fmt).mid(i, next - i);
            i = next;
            continue;
        }
        ++i;
        if (peek() == u'%') {
            ++i;
            result += QLatin1Char('%');
            continue;
        }

        std::optional<qint64> width = readNumber();
        if (peek() == u':') {
            if (!width || *width < 0)
                invalid(fmt);
            argPos = size_t(*width);
            width.reset();
            ++i;
        }
        bool left = false;
        if (!width) {
            if (peek() == u'-') {
                left = true;
                ++i;
            }
            width = readNumber();
        }
        std::optional<qint64> precision;
        if (peek() == u'.') {
            ++i;
            precision = readNumber().value_or(0);
        }
        if (width && (*width > MaxFormatWidth || *width < -MaxFormatWidth))
            invalid(fmt);
        if (precision && *precision > MaxFormatWidth)
            invalid(fmt);
        if (width && *width < 0) { // only from "*": pads on the right, as "-" does
            left = true;
            width = -*width;
        }
        if (precision && *precision < 0) // only from "*": as if none were given
            precision.reset();

        char16_t type = peek();
        if (type >= u'A' && type <= u'Z')
            type = char16_t(type - u'A' + u'a');
        if (type == 0)
            invalid(fmt);
        ++i;

        const Arg &arg = nextArg();
        const Arg::Kind kind = arg.kind();
        const bool isInteger = kind == Arg::Kind::Integer;
        const bool isNumber = kind == Arg::Kind::Extended || kind == Arg::Kind::Currency;
        const double number
            = kind == Arg::Kind::Currency ? arg.currency().toDouble() : arg.extended();
        const int significant
            = precision ? int(std::clamp<qint64>(*precision, 1, MaxFloatDigits)) : 15;
        const int decimals = precision ? int(std::min<qint64>(*precision, MaxFloatDigits)) : 2;
        auto fixed = [&]() {
            return kind == Arg::Kind::Currency ? fixedCurrencyText(arg.currency().scaled, decimals)
                                               : fixedText(number, decimals);
        };

        QString text;
        switch (type) {
        case u'd': {
            if (!isInteger)
                invalid(fmt);
            const qint64 value = arg.integer();
            text = zeroPadded(QString::number(value).remove(QLatin1Char('-')),
                              precision.value_or(0));
            if (value < 0)
                text.prepend(QLatin1Char('-'));
            break;
        }
        case u'u':
            if (!isInteger)
                invalid(fmt);
            text = zeroPadded(QString::number(unsignedValue(arg.integer())), precision.value_or(0));
            break;
        case u'x':
            if (!isInteger)
                invalid(fmt);
            text = zeroPadded(QString::number(unsignedValue(arg.integer()), 16).toUpper(),
                              precision.value_or(0));
            break;
        case u'e':
            if (!isNumber)
                invalid(fmt);
            text = exponentText(number, significant);
            break;
        case u'g':
            if (!isNumber)
                invalid(fmt);
            text = generalText(number, significant);
            break;
        case u'f':
            if (!isNumber)
                invalid(fmt);
            text = fixed();
            break;
        case u'n':
            if (!isNumber)
                invalid(fmt);
            text = fixed();
            if (!specialText(number))
                text = withThousands(text);
            break;
        case u'm':
            if (!isNumber)
                invalid(fmt);
            text = fixed();
            if (!specialText(number)) {
                text = withThousands(text);
                text.insert(text.startsWith(QLatin1Char('-')) ? 1 : 0, QLatin1Char('$'));
            }
            break;
        case u'p':
            if (kind != Arg::Kind::Pointer)
                invalid(fmt);
            text = QString::number(quintptr(arg.pointer()), 16)
                       .toUpper()
                       .rightJustified(2 * sizeof(quint64), QLatin1Char('0'));
            break;
        case u's':
            text = arg.toText();
            if (precision && text.size() > *precision) {
                qsizetype keep = *precision;
                // Do not keep half of a surrogate pair.
                if (keep > 0 && text.at(keep - 1).isHighSurrogate()
                    && text.at(keep).isLowSurrogate())
                    --keep;
                text.truncate(keep);
            }
            break;
        default:
            invalid(fmt);
        }

        if (width && *width > text.size()) {
            const QString blanks(*width - text.size(), QLatin1Char(' '));
            text = left ? text + blanks : blanks + text;
        }
        result += text;
    }
    return result;
}
