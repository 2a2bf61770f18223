#include "network/report/NetworkReportBuilder.h"

#include "device/DeviceNetDevice.h"
#include "library/TDeviceNetLib.h"
#include "network/DeviceIconFile.h"
#include "network/DeviceNetWork.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace corvix {

namespace {

using namespace report;

// A table row is only started while this much room is left on the page: the node's next table
// header (up to five rows) and its first row must still fit below it.
constexpr int BreakReserve = 200;

// The icon beside the node header.
constexpr int IconSize = 32;

const QString Ellipsis = QStringLiteral("…");

enum class Direction { Input, Output };

QString MessageTypeText(uint8_t messageType)
{
    static const QStringList texts = {QStringLiteral("Strobe"), QStringLiteral("Poll"),
                                      QStringLiteral("Cos"), QStringLiteral("Cyclic")};
    return texts.value(messageType, QString::number(messageType));
}

// The bytes a node exchanges in one direction: the sizes of the connections its entry has,
// where change of state and cyclic share one size.
int ConnectionBytes(const TScanListEntry& entry, int strobe, int poll, int changeOfState)
{
    int size = 0;
    if (entry.ConnectionFlags & ScanListBitStrobed) {
        size += strobe;
    }
    if (entry.ConnectionFlags & ScanListPolled) {
        size += poll;
    }
    if (entry.ConnectionFlags & (ScanListChangeOfState | ScanListCyclic)) {
        size += changeOfState;
    }
    return size;
}

bool AnyMapped(const std::array<TScanListIoMap, 4>& slots)
{
    return std::any_of(slots.begin(), slots.end(),
                       [](const TScanListIoMap& slot) { return slot.BitLength != 0; });
}

QString KeyText(const TScanListEntry& entry)
{
    QString keys;
    if (entry.VendorKey != 0) {
        keys += u'V';
    }
    if (entry.ProductTypeKey != 0) {
        keys += u'T';
    }
    if (entry.ProductCodeKey != 0) {
        keys += u'C';
    }
    return keys;
}

QString YesNo(bool yes)
{
    return yes ? QStringLiteral("Yes") : QStringLiteral("No");
}

// Where a mapping lies: in the linear addresses of the selected linear mapping table when the
// scanner's EDS file defines such tables (a 16-bit word address and the bit in it), else as
// byte and bit of the memory table.
QString OffsetText(const TDevScannerCfgClass& cfg, Direction direction, uint16_t bitOffset)
{
    const bool input = direction == Direction::Input;
    const QList<THitachiLinearMappingTable>& tables =
        input ? cfg.InputHitachiTables : cfg.OutputHitachiTables;
    const int selection = input ? cfg.HitachiInputSelection : cfg.HitachiOutputSelection;
    if (selection < tables.size()) {
        const THitachiLinearMappingTable& table = tables.at(selection);
        return table.Prefix +
               QString::number(qint64(table.FirstAddress) + bitOffset / 16, 16).toUpper() +
               table.Suffix + u'.' + QString::number(bitOffset % 16);
    }
    return QStringLiteral(" %1.%2").arg(bitOffset / 8).arg(bitOffset % 8);
}

// Lays the nodes out one after the other, keeping the room left on the current page.
class ReportBuilder {
public:
    explicit ReportBuilder(const NetworkReportOptions& options)
        : textWidth_(options.textWidth ? options.textWidth : TextWidth(CourierTextWidth))
    {
    }

    void node(TDeviceNetDevice& device, const QString& iconFile)
    {
        macId_ = device.MacId;
        newPage();
        text(10, QStringLiteral("Node: %1").arg(device.MacId), 65);  // up to the icon
        page_->images.append(ReportImage{QRect(75, top(), IconSize, IconSize), iconFile});
        text(150, QStringLiteral("Product Name :") + device.ProductName, 300);
        if (!device.Name.isEmpty()) {
            text(150, QStringLiteral("Device Name :") + device.Name, 300, FrameNone, 1, RowHeight);
        }
        takeRows(1);
        if (device.ParameterCount(0) > 0) {
            takeRows(3);
            text(75, QStringLiteral("Parameters"));
            takeRows(1);
            parameterTable(device);
        }
        if (device.ScannerConfig) {
            scanListSummary(*device.ScannerConfig);
            mappingTable(*device.ScannerConfig, Direction::Input);
            mappingTable(*device.ScannerConfig, Direction::Output);
        }
    }

    NetworkReport finish(const QString& title)
    {
        if (report_.pages.isEmpty()) {
            report_.pages.emplace_back();
        }
        report_.title = title;
        const int footerTop = PrintableHeight - FooterHeight;
        const int textInBand = (HeaderHeight - RowHeight) / 2;
        for (int n = 0; n < report_.pages.size(); ++n) {
            ReportPage& page = report_.pages[n];
            page.cells.prepend(ReportCell{QRect(0, textInBand, PrintableWidth, RowHeight),
                                          fit(title, PrintableWidth), true});
            page.cells.append(ReportCell{
                QRect(0, footerTop + (FooterHeight - RowHeight) / 2, PrintableWidth, RowHeight),
                QString::number(n + 1), true});
            page.lines.append(QLine(0, HeaderHeight, PrintableWidth, HeaderHeight));
            page.lines.append(QLine(0, footerTop, PrintableWidth, footerTop));
        }
        return std::move(report_);
    }

private:
    void parameterTable(TDeviceNetDevice& device)
    {
        startOfTable_ = true;
        const int count = device.ParameterCount(0);
        for (int position = 0; position < count; ++position) {
            TDevParameterClass* parameter = device.ParameterAt(0, position);
            const uint8_t underHeader = tableRowStart([this] {
                text(75, QStringLiteral(" Parameter Name"), CellWidth,
                     FrameLeft | FrameTop | FrameBottom);
                text(275, QStringLiteral("Parameter Value"), CellWidth,
                     FrameRight | FrameTop | FrameBottom);
                takeRows(1);
            });
            const uint8_t edges = underHeader | closingLine(position == count - 1);
            text(75, u' ' + parameter->DisplayName(), CellWidth, FrameLeft | edges);
            text(275, parameter->GetDisplayValueWithUnits(), CellWidth, FrameRight | edges);
            takeRows(1);
        }
    }

    void scanListSummary(TDevScannerCfgClass& cfg)
    {
        QList<int> macIds;
        for (int macId = 0; macId < TDevScannerCfgClass::EntryCount; ++macId) {
            if (cfg.IsInScanList(macId)) {
                macIds.append(macId);
            }
        }
        startOfTable_ = true;
        for (const int macId : macIds) {
            const uint8_t underHeader = tableRowStart([this] {
                takeRows(2);
                text(75, QStringLiteral("Scanlist Summmary"));
                takeRows(1);
                text(75, QStringLiteral(" Node"), 100, FrameLeft | FrameTop, 2);
                text(175, QStringLiteral("Active"), 100, FrameTop, 2);
                text(275, QStringLiteral("Key"), 50, FrameTop, 2);
                text(325, QStringLiteral("Input"), 175, FrameTop);
                text(325, QStringLiteral("Size"), 75, FrameNone, 1, RowHeight);
                text(400, QStringLiteral("Mapped"), 100, FrameNone, 1, RowHeight);
                text(500, QStringLiteral("Output"), 175, FrameRight | FrameTop);
                text(500, QStringLiteral("Size"), 75, FrameNone, 1, RowHeight);
                text(575, QStringLiteral("Mapped"), 100, FrameRight, 1, RowHeight);
                takeRows(2);
            });
            // The MAC ID is in the scan list, so this finds its entry and changes nothing.
            const TScanListEntry& entry = cfg.ScanList[cfg.FindEntryByMacId(macId) - 1];
            const uint8_t edges = underHeader | closingLine(macId == macIds.last());
            text(75, QStringLiteral(" %1").arg(macId), 100, FrameLeft | edges);
            text(175, YesNo(entry.Active != 0), 100, edges);
            text(275, KeyText(entry), 50, edges);
            text(325,
                 QString::number(
                     ConnectionBytes(entry, entry.StrobeRxSize, entry.PollRxSize, entry.CosRxSize)),
                 75, edges);
            text(400, YesNo(AnyMapped(entry.InputMap)), 100, edges);
            text(500,
                 QString::number(
                     ConnectionBytes(entry, entry.StrobeTxBit, entry.PollTxSize, entry.CosTxSize)),
                 75, edges);
            text(575, YesNo(AnyMapped(entry.OutputMap)), 100, FrameRight | edges);
            takeRows(1);
        }
    }

    void mappingTable(TDevScannerCfgClass& cfg, Direction direction)
    {
        struct Row {
            int macId;
            const TScanListIoMap* slot;
        };
        QList<Row> rows;
        for (int macId = 0; macId < TDevScannerCfgClass::EntryCount; ++macId) {
            if (!cfg.IsInScanList(macId)) {
                continue;
            }
            const TScanListEntry& entry = cfg.ScanList[cfg.FindEntryByMacId(macId) - 1];
            for (const TScanListIoMap& slot :
                 direction == Direction::Input ? entry.InputMap : entry.OutputMap) {
                if (slot.BitLength != 0) {
                    rows.append({macId, &slot});
                }
            }
        }
        const QString title = direction == Direction::Input
                                  ? QStringLiteral("Input Memory Mappping")
                                  : QStringLiteral("Output Memory Mappping");
        startOfTable_ = true;
        for (int n = 0; n < rows.size(); ++n) {
            const uint8_t underHeader = tableRowStart([this, &title] {
                takeRows(1);
                text(75, title);
                takeRows(1);
                text(75, QStringLiteral(" Node"), 50, FrameLeft | FrameTop);
                text(125, QStringLiteral("Lenght(bit)"), 100, FrameTop);
                text(225, QStringLiteral(" Offset"), 100, FrameTop);
                text(325, QStringLiteral("MessageType"), 175, FrameRight | FrameTop);
                takeRows(1);
            });
            const TScanListIoMap& slot = *rows[n].slot;
            const uint8_t edges = underHeader | closingLine(n == rows.size() - 1);
            text(75, QStringLiteral(" %1").arg(rows[n].macId), 50, FrameLeft | edges);
            text(125, QStringLiteral(" %1").arg(slot.BitLength), 100, edges);
            text(225, OffsetText(cfg, direction, slot.BitOffset), 100, edges);
            text(325, MessageTypeText(slot.MessageType), 175, FrameRight | edges);
            takeRows(1);
        }
    }

    // Before every table row: a new page when this one is nearly full, then the table's header
    // when the row is the first of the table on its page. Gives the top line the row draws.
    template <typename Header>
    uint8_t tableRowStart(const Header& header)
    {
        if (remaining_ < BreakReserve) {
            newPage();
            text(0, QStringLiteral("Node: %1 continued..").arg(macId_));
            takeRows(1);
            startOfTable_ = true;
        }
        if (!startOfTable_) {
            return FrameNone;
        }
        header();
        startOfTable_ = false;
        return FrameTop;
    }

    // The line under a row: under the table's last row, and under the last row of a page.
    uint8_t closingLine(bool lastRow) const
    {
        return lastRow || remaining_ - RowHeight < BreakReserve ? FrameBottom : FrameNone;
    }

    void newPage()
    {
        page_ = &report_.pages.emplace_back();
        remaining_ = BodyHeight;
    }

    int top() const { return BodyTop + BodyHeight - remaining_; }
    void takeRows(int rows) { remaining_ -= rows * RowHeight; }

    void text(int x, const QString& value, int width = CellWidth, uint8_t frames = FrameNone,
              int rows = 1, int below = 0)
    {
        page_->cells.append(ReportCell{QRect(x, top() + below, width, rows * RowHeight),
                                       fit(value, width), false, frames});
    }

    // The text, shortened with "…" when it runs into the cell's right edge (texts start at
    // the left edge; a value cell's frame line is there).
    QString fit(const QString& value, int width) const
    {
        const int room = width - 2;
        if (textWidth_(value) <= room) {
            return value;
        }
        int low = 0;
        int high = int(value.size());
        while (low < high) {  // the longest start of the text that fits with the ellipsis
            const int middle = (low + high + 1) / 2;
            if (textWidth_(value.left(middle) + Ellipsis) <= room) {
                low = middle;
            } else {
                high = middle - 1;
            }
        }
        return value.left(low) + Ellipsis;
    }

    TextWidth textWidth_;
    NetworkReport report_;
    ReportPage* page_ = nullptr;
    int remaining_ = BodyHeight;
    bool startOfTable_ = false;
    int macId_ = 0;
};

}  // namespace

int CourierTextWidth(const QString& text)
{
    // 8 pt at 96 units to the inch is an em of 10.67 units; Courier's characters are 0.6 em.
    return int(std::ceil(text.size() * report::FontPointSize * 96.0 / 72.0 * 0.6));
}

NetworkReport BuildNetworkReport(TDeviceNetWork& network, const NetworkReportOptions& options)
{
    ReportBuilder builder(options);
    const auto& devices = network.Devices();
    const int count = int(devices.size());
    for (int n = 0; n < count; ++n) {
        TDeviceNetDevice& device = *devices[n];
        if (options.progress) {
            options.progress(QStringLiteral("Preparing print out for device: %1").arg(n + 1), count,
                             n + 1);
        }
        builder.node(device, DeviceIconFile(network.Library().LibraryPath(), device));
    }
    return builder.finish(QStringLiteral("Name: ") + network.Caption + QStringLiteral("   Date:") +
                          QLocale().toString(options.date, QLocale::ShortFormat));
}

}  // namespace corvix
