/*
 * Checks the simulated scanner's objects one request at a time: class 0x90 instance 1 for
 * settings, status table, mode and auto recovery, class 0x91 for the per-entry scan-list records
 * and flags, and class 0x8F for ADR records and recovery. RunSteps hands each Step's request
 * straight to one SimNode, in order, so every row sees the state the rows before it left. Between
 * groups of rows the test sets the scanner's runMode directly, to check what is refused in run
 * mode. The last test goes through SimNetwork and the control commands instead, so the status
 * table can see the other nodes on the bus. An error comes back as service 0x94 with the CIP
 * general status as its one data byte.
 */
#include "SimFixtures.h"
#include "base/CorvixError.h"
#include "core/ControlCommand.h"

#include <gtest/gtest.h>

using namespace corvix::sim;
using namespace corvix::sim::test;

namespace {

// A record of size bytes that are all fill, for the rows where only the record's length matters.
QByteArray Record(char fill, int size)
{
    return QByteArray(size, fill);
}

// Requests are sent one after another to one scanner at MAC ID 0; each row checks its reply.
struct Step {
    const char* what;
    CipRequest request;
    std::uint8_t replyService;
    QByteArray replyData;
};

void RunSteps(SimNode& scanner, std::initializer_list<Step> steps)
{
    for (const Step& step : steps) {
        const CipReply reply = scanner.handle(step.request);
        EXPECT_EQ(reply.service, step.replyService) << step.what;
        EXPECT_EQ(reply.data.toHex(' '), step.replyData.toHex(' ')) << step.what;
    }
}

// Request takes its data as hex text; this sets binary data, such as 100-byte records, on a copy
// of the request.
CipRequest WithData(CipRequest request, const QByteArray& data)
{
    request.data = data;
    return request;
}

// The settings start as 12 zero bytes and read back exactly what was written. A 2-byte write is
// refused with 0x13 (not enough data). The status table, attribute 0x0C, has 64 bytes, one per MAC
// ID. Mode, attribute 0x0D, can only be read (0x0E, not settable). Auto recovery accepts 1 and
// refuses 2 with 0x09. Instance 2 does not exist (0x16).
TEST(ScannerObjects, SettingsStatusAndMode)
{
    // The scanner sits at MAC ID 2, so its own status byte is table[2].
    SimNode scanner = SmallScanner(2);
    // A fault entered in the table stays at its MAC ID in both idle and run mode.
    scanner.scanner->faultTable[7] = 72;
    QByteArray table(64, '\0');
    table[2] = 0x50;  // own byte: programming mode
    table[7] = 72;
    QByteArray runTable = table;
    runTable[2] = 0;
    const QByteArray settings = Hex("4B 00 0A 00 00 01 00 00 00 00 00 01");
    RunSteps(scanner,
             {
                 {"settings read", Request(0x01, 0x90, 1), 0x81, QByteArray(12, '\0')},
                 {"settings write",
                  Request(0x02, 0x90, 1, std::nullopt, "4B 00 0A 00 00 01 00 00 00 00 00 01"),
                  0x82,
                  {}},
                 {"settings read back", Request(0x01, 0x90, 1), 0x81, settings},
                 {"settings short", Request(0x02, 0x90, 1, std::nullopt, "4B 00"), 0x94, Hex("13")},
                 {"status table idle", Request(0x0E, 0x90, 1, 0x0C), 0x8E, table},
                 {"mode idle", Request(0x0E, 0x90, 1, 0x0D), 0x8E, Hex("00")},
                 {"mode not settable", Request(0x10, 0x90, 1, 0x0D, "01"), 0x94, Hex("0E")},
                 {"auto recovery on", Request(0x10, 0x90, 1, 5, "01"), 0x90, {}},
                 {"auto recovery read", Request(0x0E, 0x90, 1, 5), 0x8E, Hex("01")},
                 {"auto recovery bad value", Request(0x10, 0x90, 1, 5, "02"), 0x94, Hex("09")},
                 {"instance 2", Request(0x01, 0x90, 2), 0x94, Hex("16")},
             });
    // Only the scanner's own status byte and the mode attribute follow run mode, and a settings
    // write made now is refused with 0x10 (device state conflict).
    scanner.scanner->runMode = true;
    RunSteps(scanner,
             {
                 {"status table run", Request(0x0E, 0x90, 1, 0x0C), 0x8E, runTable},
                 {"mode run", Request(0x0E, 0x90, 1, 0x0D), 0x8E, Hex("01")},
                 {"settings write in run",
                  Request(0x02, 0x90, 1, std::nullopt, "4B 00 0A 00 00 01 00 00 00 00 00 01"), 0x94,
                  Hex("10")},
             });
}

// Entry instances run from 1 to 64; entry 65 does not exist (0x16). A record is written as 101
// bytes, and 100 or 102 bytes are refused with 0x13 and 0x15. A read returns only the first 100
// bytes. Service 0x50 on instance 0 is answered 0xD0. Attributes 0x17 and 0x18 are one-byte flags
// per entry, and 0x19 is not supported (0x14).
TEST(ScannerObjects, ScanListRecords)
{
    SimNode scanner = SmallScanner();
    QByteArray fresh(100, '\0');
    // With entry 5 naming MAC ID 4, entry n holds MAC ID n - 1, so the 64 entries cover MAC IDs 0
    // to 63.
    fresh[2] = 4;  // entry 5 names MAC ID 4
    fresh[9] = 3;  // and has no connection
    // The 101st byte of the written record never shows in a read, which is why the read back is
    // compared with written.left(100).
    const QByteArray written = Record('\x11', 101);
    RunSteps(
        scanner,
        {
            {"fresh entry", Request(0x01, 0x91, 5), 0x81, fresh},
            {"write 101", WithData(Request(0x02, 0x91, 5), written), 0x82, {}},
            {"read back 100", Request(0x01, 0x91, 5), 0x81, written.left(100)},
            {"write 100", WithData(Request(0x02, 0x91, 5), Record('\x22', 100)), 0x94, Hex("13")},
            {"write 102", WithData(Request(0x02, 0x91, 5), Record('\x22', 102)), 0x94, Hex("15")},
            {"entry 65", Request(0x01, 0x91, 65), 0x94, Hex("16")},
            {"close", Request(0x50, 0x91, 0), 0xD0, {}},
            {"address recovery", Request(0x10, 0x91, 5, 0x17, "01"), 0x90, {}},
            {"address recovery read", Request(0x0E, 0x91, 5, 0x17), 0x8E, Hex("01")},
            {"quick connect", Request(0x10, 0x91, 6, 0x18, "01"), 0x90, {}},
            {"quick connect read", Request(0x0E, 0x91, 6, 0x18), 0x8E, Hex("01")},
            {"quick connect other", Request(0x0E, 0x91, 5, 0x18), 0x8E, Hex("00")},
            {"attribute 0x19", Request(0x0E, 0x91, 5, 0x19), 0x94, Hex("14")},
        });
    // In run mode both record writes and flag writes are refused with 0x10, and the last row shows
    // that the refused write left entry 5 as it was.
    scanner.scanner->runMode = true;
    RunSteps(scanner, {
                          {"write in run", WithData(Request(0x02, 0x91, 5), Record('\x33', 101)),
                           0x94, Hex("10")},
                          {"flag in run", Request(0x10, 0x91, 6, 0x18, "00"), 0x94, Hex("10")},
                          {"unchanged", Request(0x01, 0x91, 5), 0x81, written.left(100)},
                      });
}

// On class 0x8F, service 0x18 to attribute 4 of an instance with member number FF 7F returns the
// member count, and with a real number it returns that member. Service 0x1A sets a member; its
// data is the 2-byte member number and then the record, and the reply echoes the number. Skipping
// a member number is refused with 0x20. Class attributes 8 and 9 on instance 0 give the total and
// used space. Reset (0x05) clears both the records and the recovery value.
TEST(ScannerObjects, AdrRecordsAndRecovery)
{
    SimNode scanner = SmallScanner();
    // With 20 bytes in all and the 15-byte record stored once, "used" reads 15 and only 5 bytes
    // are left, so the same record on instance 4 is refused with 0x02.
    scanner.scanner->adrSpaceTotal = 20;
    // A record: sequence 1, service 0x10, path 20 0F 24 01 30 01, 2 data bytes.
    const QByteArray record = Hex("01 00 10 06 00 20 0F 24 01 30 01 02 00 0A 00");
    RunSteps(scanner,
             {
                 {"count empty", Request(0x18, 0x8F, 3, 4, "FF 7F"), 0x98, Hex("00 00")},
                 {"set member 1", WithData(Request(0x1A, 0x8F, 3, 4), Hex("01 00") + record), 0x9A,
                  Hex("01 00")},
                 {"count one", Request(0x18, 0x8F, 3, 4, "FF 7F"), 0x98, Hex("01 00")},
                 {"get member 1", Request(0x18, 0x8F, 3, 4, "01 00"), 0x98, record},
                 {"get member 2", Request(0x18, 0x8F, 3, 4, "02 00"), 0x94, Hex("16")},
                 {"member gap", WithData(Request(0x1A, 0x8F, 3, 4), Hex("03 00") + record), 0x94,
                  Hex("20")},
                 {"space full", WithData(Request(0x1A, 0x8F, 4, 4), Hex("01 00") + record), 0x94,
                  Hex("02")},
                 {"used", Request(0x0E, 0x8F, 0, 9), 0x8E, Hex("0F 00")},
                 {"total", Request(0x0E, 0x8F, 0, 8), 0x8E, Hex("14 00")},
                 {"recovery 2", Request(0x10, 0x8F, 3, 2, "02"), 0x90, {}},
                 {"recovery read", Request(0x0E, 0x8F, 3, 2), 0x8E, Hex("02")},
                 {"recovery 3", Request(0x10, 0x8F, 3, 2, "03"), 0x94, Hex("09")},
                 {"reset", Request(0x05, 0x8F, 0), 0x85, {}},
                 {"reset cleared records", Request(0x18, 0x8F, 3, 4, "FF 7F"), 0x98, Hex("00 00")},
                 {"reset cleared recovery", Request(0x0E, 0x8F, 3, 2), 0x8E, Hex("00")},
                 {"save", Request(0x16, 0x8F, 0), 0x96, {}},
                 {"member without number", Request(0x18, 0x8F, 3, 4, "01"), 0x94, Hex("13")},
             });
    // With refuseRecoveryTwo set, value 2 gets the same 0x09 that value 3 always gets, while value
    // 1 is still accepted.
    scanner.scanner->refuseRecoveryTwo = true;
    RunSteps(scanner, {
                          {"recovery 2 refused", Request(0x10, 0x8F, 3, 2, "02"), 0x94, Hex("09")},
                          {"recovery 1 accepted", Request(0x10, 0x8F, 3, 2, "01"), 0x90, {}},
                      });
}

}  // namespace

// The status table a scanner on the bus reports follows its scan-list slaves as they are now:
// silent or absent ones stopped communicating (72), one of another identity than its entry's
// keys has a key mismatch (73); the control commands switch run and program mode and unplug
// nodes.
TEST(ScannerObjects, StatusTableFollowsTheSlavesAndTheMode)
{
    // Builds an entry record of ScanRecordSize bytes: byte 0 is set to 1, byte 2 holds the MAC ID,
    // and the three keys follow as little-endian 16-bit words from byte 3. For example, code
    // 0x0011 lands in bytes 7 and 8 as 11 00.
    const auto entry = [](int mac, std::uint16_t vendor, std::uint16_t type, std::uint16_t code) {
        QByteArray record(SimScanner::ScanRecordSize, '\0');
        record[0] = 1;
        record[2] = static_cast<char>(mac);
        const std::uint16_t keys[] = {vendor, type, code};
        for (int i = 0; i < 3; ++i) {
            record[3 + 2 * i] = static_cast<char>(keys[i] & 0xFF);
            record[4 + 2 * i] = static_cast<char>(keys[i] >> 8);
        }
        return record;
    };
    SimNetwork network;
    SimNode scanner = SmallScanner(0);
    // SmallNode's identity has the keys 0x0001, 0x0002 and 0x0011. Entries 5 and 8 match it, entry
    // 6 differs only in its code, which gives 73, and entry 7 has no node behind it, which gives
    // 72.
    scanner.scanner->scanList[5] = entry(5, 0x0001, 0x0002, 0x0011);  // the drive at 5
    scanner.scanner->scanList[6] = entry(6, 0x0001, 0x0002, 0x0099);  // another product code
    scanner.scanner->scanList[7] = entry(7, 0, 0, 0);                 // nothing at 7
    scanner.scanner->scanList[8] = entry(8, 0x0001, 0x0002, 0x0011);  // the drive at 8
    // MAC ID 9 has no entry, yet this preset fault still appears in the table unchanged.
    scanner.scanner->faultTable[9] = 77;  // reported as the description set it
    network.addNode(scanner);
    network.addNode(SmallNode(5));
    network.addNode(SmallNode(6));
    network.addNode(SmallNode(8));
    // The other entries are inactive: their absent nodes are not scanned and have no fault.

    const auto table = [&network] {
        // Going through network.request lets the scanner at MAC ID 0 check the other nodes, which
        // RunSteps on a lone node cannot do.
        const SimNetwork::Result result = network.request(0, Request(0x0E, 0x90, 1, 0x0C));
        EXPECT_EQ(result.reply.service, 0x8E);
        return result.reply.data.toHex(' ');
    };
    QByteArray expected(64, '\0');
    expected[0] = 0x50;
    expected[6] = 73;
    expected[7] = 72;
    expected[9] = 77;
    EXPECT_EQ(table(), expected.toHex(' '));

    // Dropping node 8 makes it silent, so its byte becomes 72; run mode clears the scanner's own
    // byte 0.
    ApplyControlCommand(network, QStringLiteral("drop 8 on"));
    ApplyControlCommand(network, QStringLiteral("mode 0 run"));
    expected[0] = 0;
    expected[8] = 72;
    EXPECT_EQ(table(), expected.toHex(' '));

    // Undoing both brings back the first table exactly; a node that answers again loses its 72.
    ApplyControlCommand(network, QStringLiteral("drop 8 off"));
    ApplyControlCommand(network, QStringLiteral("mode 0 program"));
    expected[0] = 0x50;
    expected[8] = 0;
    EXPECT_EQ(table(), expected.toHex(' '));

    // The node with the wrong keys is unplugged: now it stopped communicating.
    ApplyControlCommand(network, QStringLiteral("remove 6"));
    expected[6] = 72;
    EXPECT_EQ(table(), expected.toHex(' '));

    // Each of these throws: node 5 has no scanner, "fast" is not a mode, 64 is past the last MAC
    // ID, node 6 was already removed, and a bare "remove" names no node.
    for (const char* wrong :
         {"mode 5 run", "mode 0 fast", "mode 64 run", "remove 6", "remove 64", "remove"}) {
        EXPECT_THROW(ApplyControlCommand(network, QString::fromLatin1(wrong)),
                     corvix::ConversionError)
            << wrong;
    }
}
