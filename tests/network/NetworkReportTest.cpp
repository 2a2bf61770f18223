// The network report's pages without painting: which texts land where, the frame lines of the
// tables, page breaks with their "continued.." line and repeated table headers. Texts are
// measured with a fixed-pitch width, so the layout is the same on every machine.
#include "device/DeviceFixtures.h"
#include "device/DeviceNetDevice.h"
#include "network/DeviceNetWork.h"
#include "network/NetworkFixtures.h"
#include "network/report/NetworkReportBuilder.h"
#include "support/LocaleGuard.h"

#include <gtest/gtest.h>

#include <QFile>

#include <functional>

using namespace corvix;
using namespace corvix::report;

namespace {

// A network on the example library, plus generated devices with as many parameters as a case
// needs (USINT parameters "P1", "P2", ... of value 1, no units).
class ReportNetwork {
public:
    // Sets the caption the report title is built from; the header test expects it as "Name:
    // plant.net" followed by the date.
    ReportNetwork() : network(library.path()) { network.Caption = QStringLiteral("plant.net"); }

    // Writes a generated EDS into the library before adding the device, so the device finds its
    // file under its key. The product code is 900 plus the parameter count: 200 parameters give
    // code 1100 and the file 1313_7_1100_1.eds. Two devices with the same count share one file,
    // written twice with the same text.
    TDeviceNetDevice* addGenerated(int macId, int parameters)
    {
        const int productCode = 900 + parameters;
        // MaxInst is the parameter count, so the parameter class announces as many instances as
        // the [Params] section lists.
        QByteArray eds = "[Device] VendCode = 1313; ProdType = 7; ProdCode = " +
                         QByteArray::number(productCode) +
                         "; MajRev = 1; ProdName = \"Generated\";\n[ParamClass] MaxInst = " +
                         QByteArray::number(parameters) + "; Descriptor = 0x00;\n[Params]\n";
        for (int n = 1; n <= parameters; ++n) {
            eds += test::ParamEntry(n);
        }
        QFile file(library.edsPath(QStringLiteral("1313_7_%1_1").arg(productCode)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // Stored in normalised form, as ExampleLibrary does for the example files. Closing flushes
        // the bytes to disk before AddDevice reads the file.
        file.write(NormaliseEdsText(eds));
        file.close();
        return network.AddDevice(macId, 1313, 7, productCode, 1, QString());
    }
    // Uses the same key as the example sensor without parameters, so its page holds the node
    // header alone.
    TDeviceNetDevice* addSensor(int macId) { return network.AddDevice(macId, 1313, 6, 305, 1, {}); }
    // The scanner's key, 1313_12_100_1; the caller gets the scanner configuration of the new
    // device to edit its scan list and mappings.
    TDevScannerCfgClass& addScanner(int macId)
    {
        return *network.AddDevice(macId, 1313, 12, 100, 1, {})->ScannerConfig;
    }

    test::ExampleLibrary library;
    TDeviceNetWork network;
};

// The date and the text measure are fixed, and the point locale holds for the whole build, so
// titles, numbers and page breaks come out the same on every machine. The empty third option means
// no progress callback.
NetworkReport Build(TDeviceNetWork& network)
{
    test::LocaleGuard locale(test::LocaleGuard::point());
    return BuildNetworkReport(network, {QDate(2024, 3, 9), CourierTextWidth, {}});
}

// The texts of a page between header and footer, top to bottom, left to right, one row a line
// with its cells joined by "|".
QStringList BodyRows(const ReportPage& page)
{
    // Rows are keyed by top edge, then cells by left edge. QMap keeps its keys in ascending order,
    // so reading it back gives top to bottom and left to right. The half-open band leaves out the
    // title and the page number.
    QMap<int, QMap<int, QString>> rows;
    for (const ReportCell& cell : page.cells) {
        if (cell.rect.top() >= BodyTop && cell.rect.top() < BodyTop + BodyHeight) {
            rows[cell.rect.top()][cell.rect.left()] = cell.text;
        }
    }
    QStringList lines;
    for (const auto& row : rows) {
        lines.append(QStringList(row.begin(), row.end()).join(u'|'));
    }
    return lines;
}

// Returns the nth cell with this text, counting from 0. Because of the &&, nth is only decremented
// on a match, and the post-decrement compares before it counts down: with nth 1 the first match is
// skipped and the second is returned. The pointer points into page.cells and is valid only while
// the page lives.
const ReportCell* CellAt(const ReportPage& page, const QString& text, int nth = 0)
{
    for (const ReportCell& cell : page.cells) {
        if (cell.text == text && nth-- == 0) {
            return &cell;
        }
    }
    return nullptr;
}

// What holds on every page of every report: the title above the header line, the page number
// below the footer line, the body between them, no cell over another, and every text within
// its cell.
void ExpectWellFormed(const NetworkReport& report)
{
    for (qsizetype n = 0; n < report.pages.size(); ++n) {
        SCOPED_TRACE("page " + std::to_string(n + 1));
        const ReportPage& page = report.pages[n];
        // A page holds at least the title and the page number, even when its body is empty.
        ASSERT_GE(page.cells.size(), 2);
        EXPECT_EQ(page.cells.first().text, report.title);
        EXPECT_LE(page.cells.first().rect.bottom(), HeaderHeight);
        EXPECT_EQ(page.cells.last().text, QString::number(n + 1));
        EXPECT_GE(page.cells.last().rect.top(), PrintableHeight - FooterHeight);
        EXPECT_LE(page.cells.last().rect.bottom(), PrintableHeight);
        // The header and footer rules are the only drawn lines. Table borders are carried as frame
        // flags on cells instead.
        EXPECT_EQ(page.lines, (QList<QLine>{QLine(0, HeaderHeight, PrintableWidth, HeaderHeight),
                                            QLine(0, PrintableHeight - FooterHeight, PrintableWidth,
                                                  PrintableHeight - FooterHeight)}));
        // The first and last cells, the title and the page number, are left out; only body cells
        // are checked.
        for (qsizetype i = 1; i + 1 < page.cells.size(); ++i) {
            const ReportCell& cell = page.cells[i];
            EXPECT_GE(cell.rect.top(), BodyTop) << cell.text.toStdString();
            // Uses y + height rather than bottom(): QRect::bottom() is one less than that, and
            // this way a cell may end exactly at the body's lower edge.
            EXPECT_LE(cell.rect.y() + cell.rect.height(), BodyTop + BodyHeight)
                << cell.text.toStdString();
            EXPECT_LE(cell.rect.x() + cell.rect.width(), PrintableWidth) << cell.text.toStdString();
            EXPECT_LE(CourierTextWidth(cell.text), cell.rect.width()) << cell.text.toStdString();
            // Pairwise check of every two body cells; a duplicated or misplaced cell shows up with
            // both texts.
            for (qsizetype j = i + 1; j + 1 < page.cells.size(); ++j) {
                EXPECT_FALSE(cell.rect.intersects(page.cells[j].rect))
                    << cell.text.toStdString() << " / " << page.cells[j].text.toStdString();
            }
        }
    }
}

TEST(NetworkReport, PagesOfEachKindOfNode)
{
    const QString header = QStringLiteral(" Parameter Name|Parameter Value");
    const struct {
        const char* name;
        std::function<void(ReportNetwork&)> build;
        // Per page: its first body rows.
        QList<QStringList> pageStarts;
    } cases[] = {
        {"no devices: one page with header and footer", [](ReportNetwork&) {}, {{}}},
        {"a node without parameters that is no scanner: the node header alone",
         [](ReportNetwork& n) { n.addSensor(7); },
         {{"Node: 7|Product Name :Example PS-1 Sensor"}}},
        {"each node on a page of its own",
         [](ReportNetwork& n) {
             n.addSensor(7);
             n.addGenerated(9, 2);
         },
         {{"Node: 7|Product Name :Example PS-1 Sensor"},
          {"Node: 9|Product Name :Generated", "Parameters", header, " 1: P1|1 ", " 2: P2|1 "}}},
        {"200 parameters go on over three more pages, each under the continued line",
         [](ReportNetwork& n) { n.addGenerated(5, 200); },
         {{"Node: 5|Product Name :Generated", "Parameters", header, " 1: P1|1 "},
          {"Node: 5 continued..", header, " 54: P54|1 "},
          {"Node: 5 continued..", header, " 111: P111|1 "},
          {"Node: 5 continued..", header, " 168: P168|1 "}}},
        {"a scanner's 64 scan-list nodes go on with the summary's title and header again",
         [](ReportNetwork& n) {
             // All 64 entries become active, so every scan-list row is printed. The first page
             // ends after node 45 and the summary goes on at node 46 under its title and header
             // again.
             TDevScannerCfgClass& cfg = n.addScanner(0);
             for (TScanListEntry& entry : cfg.ScanList) {
                 entry.Active = 1;
             }
         },
         {{"Node: 0|Product Name :DNS100 DeviceNet Scanner", "Parameters", header,
           " 1: Scan Interval|10 ms", " 2: Node Retries|1 ", "Scanlist Summmary",
           " Node|Active|Key|Input|Output", "Size|Mapped|Size|Mapped", " 0|Yes||0|No|0|No"},
          {"Node: 0 continued..", "Scanlist Summmary", " Node|Active|Key|Input|Output",
           "Size|Mapped|Size|Mapped", " 46|Yes||0|No|0|No"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case builds a fresh fixture, so no temporary folder or device carries over between
        // cases.
        ReportNetwork fixture;
        c.build(fixture);
        const NetworkReport report = Build(fixture.network);
        // An ASSERT failure here ends the whole test, so the cases after a failing one are not
        // run.
        ASSERT_EQ(report.pages.size(), c.pageStarts.size());
        ExpectWellFormed(report);
        for (qsizetype n = 0; n < c.pageStarts.size(); ++n) {
            // Only as many leading body rows are compared as the case lists for that page.
            EXPECT_EQ(BodyRows(report.pages[n]).mid(0, c.pageStarts[n].size()), c.pageStarts[n])
                << "page " << n + 1;
        }
    }
}

TEST(NetworkReport, EveryParameterOnceInOrderWithItsTableClosedOnEachPage)
{
    ReportNetwork fixture;
    fixture.addGenerated(5, 200);
    const NetworkReport report = Build(fixture.network);
    int expected = 1;
    for (const ReportPage& page : report.pages) {
        const ReportCell* last = nullptr;
        for (const ReportCell& cell : page.cells) {
            // Name cells sit at the body's left edge, 75, where the icon also sits. A cell counts
            // only if it carries the next expected number, so a skipped, repeated or misordered
            // parameter stops the count short of 201. " 1:" does not match " 10: P10", because the
            // colon must follow straight after the number.
            if (cell.rect.left() == 75 &&
                cell.text.startsWith(QStringLiteral(" %1:").arg(expected))) {
                // Name cells close the table on the left only; the right border belongs to the
                // value cells.
                EXPECT_EQ(cell.frames & (FrameLeft | FrameRight), FrameLeft);
                last = &cell;
                ++expected;
            }
        }
        ASSERT_NE(last, nullptr);
        // The last parameter on each page carries the bottom line, so the table is closed before
        // every page break, not only at the end.
        EXPECT_TRUE(last->frames & FrameBottom) << last->text.toStdString();
    }
    // All 200 parameters were seen, once each and in order.
    EXPECT_EQ(expected, 201);
}

TEST(NetworkReport, ParameterTableFrameLines)
{
    ReportNetwork fixture;
    fixture.addGenerated(5, 3);
    const ReportPage page = Build(fixture.network).pages.at(0);
    const struct {
        const char* text;
        uint8_t frames;
    } cells[] = {
        {" Parameter Name", FrameLeft | FrameTop | FrameBottom},
        {"Parameter Value", FrameRight | FrameTop | FrameBottom},
        {" 1: P1", FrameLeft | FrameTop},
        {" 2: P2", FrameLeft},
        {" 3: P3", FrameLeft | FrameBottom},
    };
    for (const auto& c : cells) {
        const ReportCell* cell = CellAt(page, QString::fromUtf8(c.text));
        ASSERT_NE(cell, nullptr) << c.text;
        EXPECT_EQ(cell->frames, c.frames) << c.text;
    }
    // The value cells close the table on the right, with the same top and bottom lines.
    const QList<uint8_t> valueFrames = {FrameRight | FrameTop, FrameRight,
                                        FrameRight | FrameBottom};
    for (int n = 0; n < 3; ++n) {
        // Every value cell reads "1 ": value 1 followed by an empty unit. nth picks them in the
        // order the builder emits them, top to bottom.
        EXPECT_EQ(CellAt(page, QStringLiteral("1 "), n)->frames, valueFrames[n]) << n;
    }
}

TEST(NetworkReport, ScanListSummaryRows)
{
    ReportNetwork fixture;
    TDevScannerCfgClass& cfg = fixture.addScanner(0);
    // A summary row reads node, active, keys (V, T and C for vendor, product type and product
    // code), input size, input mapped, output size, output mapped.
    const struct {
        const char* name;
        int macId;
        std::function<void(TScanListEntry&)> set;
        const char* row;
    } cases[] = {
        {"poll and change of state add up; keys for vendor and product code", 3,
         [](TScanListEntry& e) {
             e.Active = 1;
             e.VendorKey = 1313;
             e.ProductCodeKey = 101;
             e.ConnectionFlags = ScanListPolled | ScanListChangeOfState;
             // Poll 4 plus change of state 1 give input 5; poll 2 plus change of state 1 give
             // output 3.
             e.PollRxSize = 4;
             e.PollTxSize = 2;
             e.CosRxSize = 1;
             e.CosTxSize = 1;
         },
         " 3|Yes|VC|5|No|3|No"},
        {"strobe and cyclic, every key, inputs mapped; inactive but connected", 10,
         [](TScanListEntry& e) {
             e.VendorKey = e.ProductTypeKey = e.ProductCodeKey = 1;
             e.ConnectionFlags = ScanListBitStrobed | ScanListCyclic;
             // Strobe 2 plus cyclic 3 give input 5; the strobe output bit 1 plus cyclic 4 give
             // output 5.
             e.StrobeRxSize = 2;
             e.StrobeTxBit = 1;
             e.CosRxSize = 3;
             e.CosTxSize = 4;
             // One mapped input slot is enough for "Yes" under input mapped.
             e.InputMap[2].BitLength = 8;
         },
         " 10|No|VTC|5|Yes|5|No"},
        {"sizes of connections not chosen do not count; outputs mapped", 7,
         [](TScanListEntry& e) {
             e.Active = 1;
             e.ProductTypeKey = 2;
             e.ConnectionFlags = ScanListPolled;
             // Only the polled sizes count: input 6. The strobe and change-of-state sizes are
             // ignored, and output stays 0.
             e.PollRxSize = 6;
             e.StrobeRxSize = 8;
             e.CosTxSize = 9;
             e.OutputMap[3].BitLength = 8;
         },
         " 7|Yes|T|6|No|0|Yes"},
    };
    for (const auto& c : cases) {
        // All three edits go into the one scanner configuration; ScanList is indexed here by MAC
        // ID.
        c.set(cfg.ScanList[c.macId]);
    }
    const ReportPage page = Build(fixture.network).pages.at(0);
    const QStringList rows = BodyRows(page);
    for (const auto& c : cases) {
        // On a failure the whole body is printed, to show where the row went.
        EXPECT_TRUE(rows.contains(QString::fromUtf8(c.row))) << c.name << "\n"
                                                             << rows.join('\n').toStdString();
    }
    // Ascending MAC IDs; the closing line goes under the row of the highest, 10, alone.
    const int row3 = rows.indexOf(" 3|Yes|VC|5|No|3|No");
    // The three rows follow one another in ascending MAC ID, with no other rows between them.
    EXPECT_EQ(rows.mid(row3, 3),
              (QStringList{" 3|Yes|VC|5|No|3|No", " 7|Yes|T|6|No|0|Yes", " 10|No|VTC|5|Yes|5|No"}));
    for (const char* mac : {" 3", " 7", " 10"}) {
        const ReportCell* cell = CellAt(page, QString::fromUtf8(mac));
        ASSERT_NE(cell, nullptr);
        // Only the highest node's cell closes the summary at the bottom, and only the lowest opens
        // it at the top.
        EXPECT_EQ(bool(cell->frames & FrameBottom), QByteArray(mac) == " 10") << mac;
        EXPECT_EQ(bool(cell->frames & FrameTop), QByteArray(mac) == " 3") << mac;
    }
}

TEST(NetworkReport, MappingRowsWithTheirOffsets)
{
    const THitachiLinearMappingTable words{QStringLiteral("Words"), 0,        0x100, 0, 0,
                                           QStringLiteral("%IW"),   QString()};
    const THitachiLinearMappingTable flags{
        QStringLiteral("Flags"), 0, 0x2A, 0, 0, QStringLiteral("M"), QStringLiteral("h")};
    const struct {
        const char* name;
        QList<THitachiLinearMappingTable> tables;
        uint16_t selection;
        uint16_t bitOffset;
        uint8_t messageType;
        const char* row;
    } cases[] = {
        {"byte and bit without linear tables", {}, 0, 19, 0, " 4| 8| 2.3|Strobe"},
        {"the first bit", {}, 0, 0, 1, " 4| 8| 0.0|Poll"},
        {"word address and bit in the linear table", {words}, 0, 19, 2, " 4| 8|%IW101.3|Cos"},
        {"the selected linear table, with its suffix",
         {words, flags},
         1,
         175,
         3,
         " 4| 8|M34h.15|Cyclic"},
        {"a selection beyond the tables falls back to byte and bit",
         {words},
         1,
         9,
         1,
         " 4| 8| 1.1|Poll"},
    };
    // Every case runs once for inputs and once for outputs, each time with a fresh fixture.
    for (const bool input : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (input ? ", input" : ", output"));
            ReportNetwork fixture;
            TDevScannerCfgClass& cfg = fixture.addScanner(0);
            TScanListEntry& entry = cfg.ScanList[4];
            entry.Active = 1;
            TScanListIoMap& slot = (input ? entry.InputMap : entry.OutputMap)[1];
            // Slot 1 of node 4, 8 bits long; the 8 gives the row's length column.
            slot = {c.messageType, 0, 0, 0, 8, c.bitOffset};
            (input ? cfg.InputHitachiTables : cfg.OutputHitachiTables) = c.tables;
            (input ? cfg.HitachiInputSelection : cfg.HitachiOutputSelection) = c.selection;
            // The other direction's tables must not be used.
            (input ? cfg.OutputHitachiTables : cfg.InputHitachiTables) = {flags};

            const QStringList rows = BodyRows(Build(fixture.network).pages.at(0));
            const QString title = input ? QStringLiteral("Input Memory Mappping")
                                        : QStringLiteral("Output Memory Mappping");
            const qsizetype at = rows.indexOf(title);
            ASSERT_GE(at, 0) << rows.join('\n').toStdString();
            EXPECT_EQ(rows.mid(at, 3), (QStringList{title, " Node|Lenght(bit)| Offset|MessageType",
                                                    QString::fromUtf8(c.row)}));
            // With no slot mapped in the other direction, that direction's section does not appear
            // at all.
            EXPECT_FALSE(rows.contains(input ? QStringLiteral("Output Memory Mappping")
                                             : QStringLiteral("Input Memory Mappping")));
        }
    }
}

TEST(NetworkReport, MappingTableListsSlotsOfScannedNodesAndClosesUnderItsLastRow)
{
    ReportNetwork fixture;
    TDevScannerCfgClass& cfg = fixture.addScanner(0);
    cfg.ScanList[2].Active = 1;
    // 16 bits at offset 0 and 8 bits at offset 16 give 0.0 and 2.0 as byte.bit.
    cfg.ScanList[2].InputMap[0] = {1, 0, 0, 0, 16, 0};
    cfg.ScanList[2].InputMap[3] = {2, 0, 0, 0, 8, 16};
    // Node 6 is inactive but has a polled connection, so its slot is still listed; offset 24 gives
    // 3.0.
    cfg.ScanList[6].ConnectionFlags = ScanListPolled;
    cfg.ScanList[6].InputMap[1] = {1, 0, 0, 0, 32, 24};
    cfg.ScanList[9].InputMap[0] = {1, 0, 0, 0, 8, 56};  // not in the scan list: left out
    const ReportPage page = Build(fixture.network).pages.at(0);
    const QStringList rows = BodyRows(page);
    const qsizetype at = rows.indexOf(QStringLiteral("Input Memory Mappping"));
    ASSERT_GE(at, 0);
    // Rows follow node order and then slot order, and the table ends the page's body.
    EXPECT_EQ(rows.mid(at + 2),
              (QStringList{" 2| 16| 0.0|Poll", " 2| 8| 2.0|Cos", " 6| 32| 3.0|Poll"}));
    // The nth argument of 1 skips each node's first " 2" or " 6" cell, which belongs to the
    // scan-list summary, so the mapping rows' cells are checked.
    const QList<const ReportCell*> macCells = {CellAt(page, " 2", 1), CellAt(page, " 2", 2),
                                               CellAt(page, " 6", 1)};
    const QList<uint8_t> frames = {FrameLeft | FrameTop, FrameLeft, FrameLeft | FrameBottom};
    for (int n = 0; n < 3; ++n) {
        ASSERT_NE(macCells[n], nullptr) << n;
        EXPECT_EQ(macCells[n]->frames, frames[n]) << n;
    }
}

TEST(NetworkReport, HeaderTitleIconNamesAndProgress)
{
    ReportNetwork fixture;
    fixture.addSensor(7);
    TDeviceNetDevice* named = fixture.addGenerated(12, 1);
    // The name is long enough that it cannot fit in the 300 units it is given.
    named->Name = QStringLiteral("Conveyor drive of the north packaging line with the spare motor");
    QList<std::tuple<QString, int, int>> progress;
    // The expected title is formatted under the same comma locale, with the default short date
    // format, as the builder uses.
    const test::LocaleGuard locale(test::LocaleGuard::comma());
    const NetworkReport report = BuildNetworkReport(
        fixture.network,
        {QDate(2024, 3, 9), CourierTextWidth, [&](const QString& text, int maximum, int position) {
             progress.append({text, maximum, position});
         }});

    EXPECT_EQ(report.title, "Name: plant.net   Date:" +
                                QLocale().toString(QDate(2024, 3, 9), QLocale::ShortFormat));
    // The callback gets text, maximum and a one-based position, once for each of the two devices.
    EXPECT_EQ(progress,
              (QList<std::tuple<QString, int, int>>{{"Preparing print out for device: 1", 2, 1},
                                                    {"Preparing print out for device: 2", 2, 2}}));
    ASSERT_EQ(report.pages.size(), 2);
    for (const ReportPage& page : report.pages) {
        ASSERT_EQ(page.images.size(), 1);
        // Each page carries one 32 by 32 icon at the top-left of the body.
        EXPECT_EQ(page.images[0].rect, QRect(75, BodyTop, 32, 32));
    }
    // The device name goes one row below the product name, shortened to its 300 units.
    const QStringList rows = BodyRows(report.pages[1]);
    ASSERT_GE(rows.size(), 2);
    EXPECT_TRUE(rows[1].startsWith("Device Name :Conveyor drive of the north"))
        << rows[1].toStdString();
    EXPECT_TRUE(rows[1].endsWith(QStringLiteral("…"))) << rows[1].toStdString();
    EXPECT_LE(CourierTextWidth(rows[1]), 300);
    // The shortened row is within two character widths of 300, so the shortening does not cut more
    // than it needs to.
    EXPECT_GT(CourierTextWidth(rows[1]), 300 - 2 * CourierTextWidth(QStringLiteral("x")));
}

}  // namespace
