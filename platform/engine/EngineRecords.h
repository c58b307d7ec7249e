#pragma once

#include <QByteArray>
#include <QString>

// The byte layouts of the records that the engine's lists deliver, and of the optional
// parameters of an open. Character fields hold UTF-8 text ended by a zero byte within their
// width; integers are little-endian. Bytes a layout does not name are zero.
namespace EngineRecords {

// One configured database (alias).
namespace Database {
constexpr int Size = 357;
constexpr int NameOffset = 0;
constexpr int NameWidth = 32;
constexpr int DriverTypeOffset = 325;
constexpr int DriverTypeWidth = 32;
} // namespace Database

// One table or view.
namespace Table {
constexpr int Size = 574;
constexpr int NameOffset = 0;
constexpr int NameWidth = 261;
constexpr int ViewFlagOffset = 570; // signed 16-bit, nonzero for a view
constexpr int SystemFlagOffset = 572; // signed 16-bit, nonzero for a system table
} // namespace Table

// One field of a table; the same layout describes an optional parameter of an open.
namespace Field {
constexpr int Size = 62;
constexpr int NumberOffset = 0; // unsigned 16-bit, from 1
constexpr int NameOffset = 2;
constexpr int NameWidth = 32;
constexpr int PhysicalTypeOffset = 34; // unsigned 16-bit
constexpr int Units1Offset = 38; // signed 16-bit: length or precision, at most 32767
constexpr int Units2Offset = 40; // signed 16-bit: scale
// A parameter's value: its offset in the value buffer and its length with the zero byte.
constexpr int ValueOffsetOffset = 42; // unsigned 16-bit
constexpr int ValueLengthOffset = 44; // unsigned 16-bit
// Units 1 in full (signed 32-bit): the 16-bit field stops at 32767, and character types
// of both drivers can be far longer.
constexpr int WideUnits1Offset = 46;
} // namespace Field

// One field type of a driver.
namespace FieldType {
constexpr int Size = 164;
constexpr int NumberOffset = 0; // unsigned 16-bit, from 1
constexpr int SymbolicNameOffset = 2;
constexpr int SymbolicNameWidth = 32;
constexpr int PhysicalTypeOffset = 66; // unsigned 16-bit
constexpr int NativeNameOffset = 100;
constexpr int NativeNameWidth = 32;
} // namespace FieldType

// The text of a character field: up to its first zero byte or the end of the field. Bytes
// outside the record read as absent.
QString readText(const QByteArray &record, int offset, int width);
// Writes text into a field of that width, cut at a character boundary so that it and its
// zero byte fit.
void writeText(QByteArray &record, int offset, int width, const QString &text);

quint16 readUInt16(const QByteArray &record, int offset);
qint16 readInt16(const QByteArray &record, int offset);
qint32 readInt32(const QByteArray &record, int offset);
void writeUInt16(QByteArray &record, int offset, quint16 value);
void writeInt16(QByteArray &record, int offset, qint16 value);
void writeInt32(QByteArray &record, int offset, qint32 value);

} // namespace EngineRecords
