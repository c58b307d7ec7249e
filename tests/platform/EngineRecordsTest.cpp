/*
 * Checks that text and integers are written to and read from given byte offsets of a fixed-size
 * record, and that access beyond its end neither fails nor makes it grow.
 */
#include "EngineRecords.h"

#include <gtest/gtest.h>

namespace {

TEST(EngineRecordsTest, TextIsCutToFitItsZeroByteAtACharacterBoundary)
{
    // The field starts at byte 2 and is 6 wide: five letters and a zero byte fit, and the "x"
    // bytes on both sides must stay.
    QByteArray record(10, 'x');
    EngineRecords::writeText(record, 2, 6, "abcdefgh");
    EXPECT_EQ(record, QByteArray("xxabcde\0xx", 10));
    EXPECT_EQ(EngineRecords::readText(record, 2, 6), "abcde");

    // "é" takes two bytes: four of them do not fit in five, and none is split.
    EngineRecords::writeText(record, 2, 6, QString::fromUtf8("\u00e9\u00e9\u00e9"));
    EXPECT_EQ(EngineRecords::readText(record, 2, 6), QString::fromUtf8("\u00e9\u00e9"));
}

TEST(EngineRecordsTest, TextWithoutAZeroByteEndsWithItsField)
{
    const QByteArray record("abcdef", 6);
    EXPECT_EQ(EngineRecords::readText(record, 1, 3), "bcd");
    // A width reaching past the record is cut at its end; an offset wholly outside gives empty
    // text.
    EXPECT_EQ(EngineRecords::readText(record, 4, 10), "ef");
    EXPECT_EQ(EngineRecords::readText(record, 9, 3), QString());
}

TEST(EngineRecordsTest, IntegersAreLittleEndianAndOutsideReadsAreZero)
{
    QByteArray record(8, '\0');
    EngineRecords::writeUInt16(record, 0, 0x271E);
    EngineRecords::writeInt16(record, 2, -2);
    EngineRecords::writeInt32(record, 4, 100000);
    EXPECT_EQ(record.left(2), QByteArray("\x1E\x27", 2));
    EXPECT_EQ(EngineRecords::readUInt16(record, 0), 0x271E);
    EXPECT_EQ(EngineRecords::readInt16(record, 2), -2);
    EXPECT_EQ(EngineRecords::readInt32(record, 4), 100000);
    // Four bytes from offset 6 would end at 10 in a record of 8, so the read gives 0 and the write
    // below leaves the size alone.
    EXPECT_EQ(EngineRecords::readInt32(record, 6), 0);
    EngineRecords::writeInt32(record, 6, 1);
    EXPECT_EQ(record.size(), 8);
}

} // namespace
