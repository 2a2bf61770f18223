// The byte reader every driver reads packets and replies with: field order and byte order, and
// that a short read fails at once, yields nothing of the bytes that were left, and stays failed.
#include "platform/ByteReader.h"

#include <gtest/gtest.h>

#include <QList>

using corvix::platform::ByteReader;

namespace {

// Performs one read named as in the table ("u8", "u16", "u32", "be32", "bytes3", "skip2",
// "rest") and gives what it yielded: a number in hex, an array as its hex bytes, "-" for a skip.
QByteArray Perform(ByteReader& reader, const QByteArray& read)
{
    if (read == "u8") {
        return QByteArray::number(reader.u8(), 16);
    }
    if (read == "u16") {
        return QByteArray::number(reader.u16(), 16);
    }
    if (read == "u32") {
        return QByteArray::number(reader.u32(), 16);
    }
    if (read == "be32") {
        return QByteArray::number(reader.u32BigEndian(), 16);
    }
    if (read == "rest") {
        return reader.rest().toHex();
    }
    if (read.startsWith("bytes")) {
        return reader.bytes(read.mid(5).toInt()).toHex();
    }
    if (read.startsWith("skip")) {
        reader.skip(read.mid(4).toInt());
        return "-";
    }
    ADD_FAILURE() << "no such read: " << read.constData();
    return {};
}

TEST(ByteReader, ReadsFieldsInOrderAndFailsAtTheFirstShortRead)
{
    struct Case {
        const char* name;
        const char* bytes;
        const char* reads;
        const char* results;  // what each read yielded, joined by "|"
        bool failed;
        qsizetype remaining;
    };
    const Case cases[] = {
        {"little-endian fields", "01 34 12 78 56 34 12", "u8 u16 u32", "1|1234|12345678", false, 0},
        {"network order", "C0 A8 01 14", "be32", "c0a80114", false, 0},
        {"bytes and skip move on", "AA BB CC DD EE", "skip1 bytes2 u8", "-|bbcc|dd", false, 1},
        {"rest takes what is left, then nothing", "01 02 03", "u8 rest rest", "1|0203|", false, 0},
        {"reading up to the last byte", "01 02", "u16 bytes0", "201|", false, 0},
        {"u16 with one byte left", "01 02 03", "u16 u16", "201|0", true, 0},
        {"u32 yields nothing of a short tail", "11 22 33", "u32 rest", "0|", true, 0},
        {"big-endian u32 cut short", "C0 A8 01", "be32", "0", true, 0},
        {"a failed read fails the ones after it", "01", "u16 u8", "0|0", true, 0},
        {"length beyond the data", "05 41 42", "u8 bytes5 u8", "5||0", true, 0},
        {"skip beyond the end", "01 02", "skip3 u8", "-|0", true, 0},
        {"negative count", "01 02", "bytes-1 u8", "|0", true, 0},
        {"nothing to read", "", "u8", "0", true, 0},
    };
    for (const Case& c : cases) {
        ByteReader reader(QByteArray::fromHex(c.bytes));
        QList<QByteArray> results;
        for (const QByteArray& read : QByteArray(c.reads).split(' '))
            results.append(Perform(reader, read));
        EXPECT_EQ(results.join('|'), QByteArray(c.results)) << c.name;
        EXPECT_EQ(reader.failed(), c.failed) << c.name;
        EXPECT_EQ(reader.remaining(), c.remaining) << c.name;
    }
}

}  // namespace
