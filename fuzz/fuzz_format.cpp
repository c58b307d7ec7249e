// Format with a format text and a mixed argument list built from the input: it must give a
// text or raise EConvertError, and never crash, leak or trip a sanitizer.
//
// Input: one byte for the number of arguments (0..7), then per argument a kind byte and its
// value bytes, then the format text. The format bytes are read mostly as themselves
// (Latin-1); bytes 0x80..0xBF stand for pieces of directives so that the fuzzer reaches the
// directive grammar quickly, and 0xC0.. for characters beyond Latin-1 and surrogates.
#include "ArgList.h"
#include "Exception.h"
#include "Format.h"

#include <QObject>
#include <QTimer>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

class FuzzRecord : public ::Object
{
};

class Input
{
public:
    Input(const uint8_t *data, size_t size)
        : m_data(data)
        , m_size(size)
    { }

    bool empty() const { return m_pos >= m_size; }
    uint8_t byte() { return empty() ? 0 : m_data[m_pos++]; }
    uint64_t bits64()
    {
        uint64_t value = 0;
        for (int i = 0; i < 8; ++i)
            value = value << 8 | byte();
        return value;
    }
    // Small integers are the interesting ones for widths, precisions and indexes.
    qint64 integer()
    {
        const uint8_t how = byte();
        switch (how % 4) {
        case 0:
            return qint64(int8_t(byte()));
        case 1:
            return qint64(int16_t(uint16_t(byte()) << 8 | byte()));
        case 2:
            return qint64(int32_t(uint32_t(bits64())));
        default:
            return qint64(bits64());
        }
    }
    double real()
    {
        const uint64_t bits = bits64();
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    std::string bytes(size_t limit)
    {
        const size_t length
            = std::min<size_t>(byte() % (limit + 1), m_size - std::min(m_pos, m_size));
        std::string text(reinterpret_cast<const char *>(m_data + m_pos), length);
        m_pos += length;
        return text;
    }

private:
    const uint8_t *m_data;
    size_t m_size;
    size_t m_pos = 0;
};

const char *const pieces[]
    = {"%",     "%%",  "%d",   "%u",    "%x",    "%e",        "%f",
       "%g",    "%n",  "%m",   "%p",    "%s",    "*",         ":",
       "-",     ".",   "%*",   "%-",    "%.",    "%0:",       "%1:",
       "%*:",   "%.*", "%*.*", "%4096", "%4097", "999999999", "18446744073709551616",
       "%S",    "%D",  "%X",   "%E",    "%F",    "%G",        "%N",
       "%M",    "%P",  "%U",   "0",     "1",     "9",         "12",
       "%-*.*s"};
constexpr size_t pieceCount = sizeof pieces / sizeof *pieces;

QString formatText(Input &in)
{
    QString fmt;
    while (!in.empty()) {
        const uint8_t b = in.byte();
        if (b < 0x80)
            fmt += QChar(char16_t(b));
        else if (b < 0xC0)
            fmt += QLatin1String(pieces[(b - 0x80) % pieceCount]);
        else if (b < 0xE0)
            fmt += QChar(char16_t(((b & 1) ? 0xDC00 : 0xD800) + (b & 0x1E))); // lone halves
        else
            fmt += QChar(char16_t(b << 4 | 0x0A));
    }
    return fmt;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Input in(data, size);

    // Everything an argument points to lives until Format has returned.
    std::string narrow[8];
    std::u16string wide[8];
    FuzzRecord record;
    QObject plainObject;
    QTimer timer;

    ArgList args;
    const int count = in.byte() % 8;
    for (int i = 0; i < count; ++i) {
        switch (in.byte() % 18) {
        case 0:
        case 1:
            args.emplace_back(in.integer());
            break;
        case 2:
            args.emplace_back(bool(in.byte() & 1));
            break;
        case 3:
            args.emplace_back(char(in.byte()));
            break;
        case 4:
            args.emplace_back(QChar(char16_t(in.integer())));
            break;
        case 5:
        case 6:
            args.emplace_back(in.real());
            break;
        case 7:
            args.push_back(Arg::shortText(QString::fromLatin1(in.bytes(16))));
            break;
        case 8:
            args.emplace_back(reinterpret_cast<const void *>(uintptr_t(in.bits64())));
            break;
        case 9:
            narrow[i] = in.bytes(24);
            args.emplace_back(in.byte() & 1 ? narrow[i].c_str()
                                            : static_cast<const char *>(nullptr));
            break;
        case 10:
            args.emplace_back(in.byte() & 1 ? &record : static_cast<const ::Object *>(nullptr));
            break;
        case 11: {
            const uint8_t which = in.byte() % 3;
            args.emplace_back(which == 0       ? &plainObject
                                  : which == 1 ? static_cast<const QObject *>(&timer)
                                               : static_cast<const QObject *>(nullptr));
            break;
        }
        case 12:
            args.push_back(Arg::classOf<FuzzRecord>());
            break;
        case 13:
            args.emplace_back(char16_t(in.integer()));
            break;
        case 14:
            for (const char c : in.bytes(12))
                wide[i] += char16_t(uint8_t(c) * 0x101);
            args.emplace_back(wide[i].c_str());
            break;
        case 15:
            args.emplace_back(QString::fromUtf8(in.bytes(24)));
            break;
        case 16:
            args.emplace_back(in.byte() & 1 ? Currency {qint64(in.bits64())}
                                            : Currency::fromDouble(in.real()));
            break;
        default: {
            const uint8_t which = in.byte() % 3;
            args.emplace_back(which == 0       ? QVariant(qlonglong(in.integer()))
                                  : which == 1 ? QVariant(in.real())
                                               : QVariant(QString::fromLatin1(in.bytes(8))));
            break;
        }
        }
    }

    const QString fmt = formatText(in);
    try {
        const QString text = Format(fmt, args);
        // A generous bound: literal text, and per directive at most a width or a converted
        // value (the longest fixed double has some 330 characters).
        if (text.size() > fmt.size() * (MaxFormatWidth + 400) + 1)
            std::abort();
    } catch (const EConvertError &e) {
        if (!e.message().endsWith(QLatin1String("' invalid or incompatible with argument")))
            std::abort();
    }
    for (const Arg &arg : args)
        (void)arg.toText();
    return 0;
}
