// What the Quick Connect window lists and what its check boxes show and change, without the
// window: the selection list, the node list of each choice, the check states of a selection
// and the edits of a click.
#include "device/DeviceNetDevice.h"
#include "scanner/DevScannerCfg.h"
#include "scanner/QuickConnectView.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace corvix {
namespace {

// A scanner with Quick Connect at 0, one without at 1; a drive with Quick Connect on at 5, an
// I/O block with it off at 7 and a sensor without it at 12. Scanner 0 holds 5 and 7, listens to
// 12 for its shared inputs only, and still holds 40, which the network no longer has.
class QuickConnectViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const struct {
            int macId;
            const char* name;
            int64_t support;
            bool enabled;
            bool scanner;
        } nodes[] = {{0, "Scanner", 0, false, true},
                     {1, "Old Scanner", 0, false, true},
                     {5, "Drive", 1, true, false},
                     {7, "I/O block", 0b101, false, false},
                     {12, "Flow Sensor", 2, true, false}};
        for (const auto& node : nodes) {
            auto device = TDeviceNetDevice::CreateWithoutEds(nullptr, node.macId, 1, 2, 3, 1);
            device->ProductName = QString::fromLatin1(node.name);
            device->QuickConnectSupport = node.support;
            device->QuickConnectEnabled = node.enabled;
            if (node.scanner) {
                device->ScannerConfig = std::make_unique<TDevScannerCfgClass>(device.get(), "");
            }
            devices.push_back(std::move(device));
        }
        cfg().QuickConnectSupported = true;
        for (int macId : {5, 7, 12, 40}) {
            TScanListEntry& entry = cfg().ScanList[cfg().FindEntryByMacId(macId) - 1];
            entry.MacId = uint8_t(macId);
            entry.Active = 1;
            entry.ConnectionFlags = ScanListPolled;
            entry.EntryFlags = macId == 12 ? ScanListSharedInputs : 0;
        }
        cfg().QuickConnectInScanner[7] = true;
        cfg().QuickConnectInScanner[40] = true;
    }

    TDevScannerCfgClass& cfg() { return *devices[0]->ScannerConfig; }
    QList<TDeviceNetDevice*> network()
    {
        QList<TDeviceNetDevice*> list;
        for (auto& device : devices) list.append(device.get());
        return list;
    }
    // "caption | slave | scanner" per row.
    static QStringList Texts(const QList<TQuickConnectRow>& rows)
    {
        QStringList texts;
        for (const TQuickConnectRow& row : rows) {
            texts.append(row.Caption + " | " + row.SlaveText + " | " + row.ScannerText);
        }
        return texts;
    }
    QList<TQuickConnectRow> rowsOf(const QList<int>& macIds)
    {
        QList<TQuickConnectRow> rows;
        for (const TQuickConnectRow& row : QuickConnectRows(network(), choices()[2])) {
            if (macIds.contains(row.MacId)) rows.append(row);
        }
        return rows;
    }
    QList<TQuickConnectChoice> choices() { return QuickConnectChoices(network()); }

    std::vector<std::unique_ptr<TDeviceNetDevice>> devices;
};

TEST_F(QuickConnectViewTest, EachChoiceListsItsNodes)
{
    QStringList captions;
    for (const TQuickConnectChoice& choice : choices()) captions.append(choice.Caption);
    EXPECT_EQ(captions,
              (QStringList{"<All Devices>", "<All Quick Connect Devices>", "0, Scanner"}));

    EXPECT_EQ(Texts(QuickConnectRows(network(), choices()[0])),
              (QStringList{"0, Scanner | Not Supported | ", "1, Old Scanner | Not Supported | ",
                           "5, Drive | Enabled | ", "7, I/O block | Disabled | ",
                           "12, Flow Sensor | Not Supported | "}));
    // Bit 0 decides; the sensor's other bit does not count, nor its stored setting.
    EXPECT_EQ(Texts(QuickConnectRows(network(), choices()[1])),
              (QStringList{"5, Drive | Enabled | ", "7, I/O block | Disabled | "}));
    const QList<TQuickConnectRow> held = QuickConnectRows(network(), choices()[2]);
    EXPECT_EQ(Texts(held),
              (QStringList{"5, Drive | Enabled | Disabled", "7, I/O block | Disabled | Enabled",
                           "40, Removed from Configuration |  | Enabled"}));
    EXPECT_TRUE(held[2].RemovedFromConfiguration());

    // A scanner that has left the network lists nothing.
    TQuickConnectChoice gone = choices()[2];
    gone.ScannerMacId = 30;
    EXPECT_TRUE(QuickConnectRows(network(), gone).isEmpty());
}

TEST_F(QuickConnectViewTest, ChecksShowTheSelection)
{
    struct Case {
        QList<int> selected;
        bool withScanner;
        bool deviceUsable;
        Qt::CheckState device;
        Qt::CheckState scanner;
    } const cases[] = {
        {{5}, true, true, Qt::Checked, Qt::Unchecked},
        {{7}, true, true, Qt::Unchecked, Qt::Checked},
        {{5, 7}, true, true, Qt::PartiallyChecked, Qt::PartiallyChecked},
        {{40}, true, false, Qt::Unchecked, Qt::Checked},
        {{5, 7, 40}, false, true, Qt::PartiallyChecked, Qt::Unchecked},
        {{}, true, false, Qt::Unchecked, Qt::Unchecked},
    };
    for (const Case& c : cases) {
        QStringList macIds;
        for (int macId : c.selected) macIds.append(QString::number(macId));
        SCOPED_TRACE(macIds.join(u',').toStdString() + (c.withScanner ? " with scanner" : ""));
        const TQuickConnectChecks checks =
            QuickConnectChecks(rowsOf(c.selected), c.withScanner ? &cfg() : nullptr);
        EXPECT_EQ(checks.DeviceUsable, c.deviceUsable);
        EXPECT_EQ(checks.Device, c.device);
        EXPECT_EQ(checks.ScannerUsable, c.withScanner);
        EXPECT_EQ(checks.Scanner, c.scanner);
    }
}

TEST_F(QuickConnectViewTest, ClicksChangeTheSelectedNodesThatCan)
{
    const QList<TQuickConnectRow> all = QuickConnectRows(network(), choices()[0]);
    EXPECT_TRUE(SetQuickConnectInDevices(all, true));
    EXPECT_TRUE(devices[3]->QuickConnectEnabled);
    EXPECT_FALSE(devices[0]->QuickConnectEnabled) << "no Quick Connect: left alone";
    EXPECT_FALSE(SetQuickConnectInDevices(all, true)) << "nothing left to change";

    cfg().Saved = true;
    EXPECT_FALSE(SetQuickConnectInScanner(cfg(), rowsOf({7, 40}), true));
    EXPECT_TRUE(cfg().Saved);
    EXPECT_TRUE(SetQuickConnectInScanner(cfg(), rowsOf({5, 40}), false));
    EXPECT_FALSE(cfg().Saved);
    EXPECT_FALSE(cfg().QuickConnectInScanner[40]);
    EXPECT_TRUE(cfg().QuickConnectInScanner[7]);
}

}  // namespace
}  // namespace corvix
