/*
 * Reads and writes fields of a record in place, at offsets the caller gives. Each function checks
 * the range first: a read that finds no room gives 0 or an empty text, and a write leaves the
 * record unchanged.
 */
#include "EngineRecords.h"

#include <QtEndian>

#include <cstring>

namespace {

bool fits(const QByteArray &record, int offset, int width)
{
    // The sum is made in qsizetype, as two large int values could overflow an int.
    return offset >= 0 && width >= 0 && qsizetype(offset) + width <= record.size();
}

// A UTF-8 continuation byte: cutting before one would split a character.
bool isContinuationByte(char byte)
{
    return (uchar(byte) & 0xC0) == 0x80;
}

} // namespace

QString EngineRecords::readText(const QByteArray &record, int offset, int width)
{
    if (offset < 0 || offset >= record.size() || width <= 0)
        return QString();
    // Unlike an integer, a text field that runs past the record's end is read as far as the record
    // goes.
    const qsizetype available = qMin<qsizetype>(width, record.size() - offset);
    const char *start = record.constData() + offset;
    const void *zero = std::memchr(start, 0, size_t(available));
    const qsizetype length = zero ? static_cast<const char *>(zero) - start : available;
    return QString::fromUtf8(start, length);
}

void EngineRecords::writeText(QByteArray &record, int offset, int width, const QString &text)
{
    if (!fits(record, offset, width) || width == 0)
        return;
    QByteArray bytes = text.toUtf8();
    if (bytes.size() > width - 1) {
        // One byte is kept for the closing zero. With width 4, "abé" takes 4 bytes and the cut
        // starts at 3, on the second byte of é; it steps back to 2 and leaves "ab".
        qsizetype cut = width - 1;
        while (cut > 0 && isContinuationByte(bytes.at(cut)))
            --cut;
        bytes.truncate(cut);
    }
    char *field = record.data() + offset;
    // Clearing the full width supplies the closing zero and removes the rest of a longer earlier
    // text.
    std::memset(field, 0, size_t(width));
    std::memcpy(field, bytes.constData(), size_t(bytes.size()));
}

quint16 EngineRecords::readUInt16(const QByteArray &record, int offset)
{
    return fits(record, offset, 2) ? qFromLittleEndian<quint16>(record.constData() + offset) : 0;
}

qint16 EngineRecords::readInt16(const QByteArray &record, int offset)
{
    return fits(record, offset, 2) ? qFromLittleEndian<qint16>(record.constData() + offset) : 0;
}

qint32 EngineRecords::readInt32(const QByteArray &record, int offset)
{
    // The offset need not be a multiple of 4, as with WideUnits1Offset at 46; the Qt function
    // reads unaligned bytes.
    return fits(record, offset, 4) ? qFromLittleEndian<qint32>(record.constData() + offset) : 0;
}

void EngineRecords::writeUInt16(QByteArray &record, int offset, quint16 value)
{
    if (fits(record, offset, 2))
        qToLittleEndian(value, record.data() + offset);
}

void EngineRecords::writeInt16(QByteArray &record, int offset, qint16 value)
{
    if (fits(record, offset, 2))
        qToLittleEndian(value, record.data() + offset);
}

void EngineRecords::writeInt32(QByteArray &record, int offset, qint32 value)
{
    if (fits(record, offset, 4))
        qToLittleEndian(value, record.data() + offset);
}
