// Which pages a device window opens with, their help topics and the window caption.
#include "DeviceFixtures.h"
#include "device/DeviceWindowPages.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace corvix;
using corvix::test::DeviceFromRaw;

namespace {

// A device of a shipped EDS file; withoutAdr switches the scanner's ADR off.
std::unique_ptr<TDeviceNetDevice> ShippedDevice(const char* edsFile, bool withoutAdr = false)
{
    // The directory comes from the CORVIX_SOURCE_DIR compile definition, so the test reads the EDS
    // files kept beside the sources rather than copies next to the binary.
    QFile file(QStringLiteral(CORVIX_SOURCE_DIR "/data/eds/") + QLatin1String(edsFile));
    // EXPECT_TRUE rather than ASSERT_TRUE, because gtest's ASSERT macros can only be used in
    // functions returning void; an unopened file still yields empty text here, and the caller's
    // ASSERT_TRUE on the device then stops the case.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << edsFile;
    QByteArray text = file.readAll();
    if (withoutAdr) {
        // Only this exact spelling is replaced; a file that writes the entry differently is left
        // as it is and keeps its ADR.
        text.replace("ADR = 4096;", "ADR = 0;");
    }
    return DeviceFromRaw(text);
}

}  // namespace

// Each case names an EDS file, whether ADR is switched off, the online state and the exact ordered
// page list expected.
TEST(DeviceWindowPages, FollowWhatTheDeviceHasAndTheOnlineState)
{
    using P = DevicePage;
    const struct {
        const char* edsFile;
        bool withoutAdr;
        bool online;
        QList<DevicePage> pages;
    } cases[] = {
        {"example_sensor_no_params.eds", false, false, {P::Eds}},
        {"example_sensor_no_params.eds", false, true, {P::Advanced, P::Eds}},
        {"example_ac_drive.eds", false, false, {P::Parameter, P::Eds}},
        {"example_ac_drive.eds", false, true, {P::Parameter, P::Advanced, P::Eds}},
        // One table per direction: offline neither diagnostics nor advanced page.
        {"Velmora_DNS100_Scanner.eds",
         false,
         false,
         {P::Parameter, P::ScanList, P::InputMapping, P::OutputMapping, P::Adr, P::Eds}},
        {"Velmora_DNS100_Scanner.eds",
         true,
         true,
         {P::Parameter, P::ScanList, P::InputMapping, P::OutputMapping, P::Diagnostics, P::Advanced,
          P::Eds}},
        {"Velmora_DNS200_Scanner.eds",
         false,
         true,
         {P::Parameter, P::ScanList, P::InputMapping, P::OutputMapping, P::Adr, P::Diagnostics,
          P::Advanced, P::Eds}},
    };
    for (const auto& c : cases) {
        // The DNS100 case with withoutAdr shows that once ADR is off the Adr page goes, while
        // being online adds Diagnostics and Advanced before Eds.
        const auto device = ShippedDevice(c.edsFile, c.withoutAdr);
        ASSERT_TRUE(device) << c.edsFile;
        // The whole list is compared, so both the set of pages and their order must match; the
        // file name and online flag are printed on failure.
        EXPECT_EQ(DeviceWindowPages(*device, c.online), c.pages) << c.edsFile << c.online;
    }
}

// Lookup goes by the caption text, including the ampersand and letter case.
TEST(DeviceWindowPages, HelpTopicByCaption)
{
    const struct {
        const char* caption;
        const char* topic;
    } cases[] = {
        {"&Parameter", "editindeviceproperties.htm"},
        {"Parameter", "editindeviceproperties.htm"},
        {"&Scanlist", "addingslavestoascnnerssca.htm"},
        {"&Input", "scanlisttableiomapping.htm"},
        {"Output", "scanlisttableiomapping.htm"},
        {"&ADR", "adr.htm"},
        {"Advan&ced", "advanced.htm"},
        {"&Advanced", "welcometopic.htm"},  // the advanced caption counts only as it stands
        {"&Diagnostics", "scanlistdiagnostics.htm"},
        {"&EDS", "welcometopic.htm"},
        {"&parameter", "welcometopic.htm"},  // case counts
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DevicePageHelpTopic(QLatin1String(c.caption)), QLatin1String(c.topic))
            << c.caption;
    }
    // Every page the window can have finds a topic of its own but the EDS page.
    for (DevicePage page : {DevicePage::Parameter, DevicePage::ScanList, DevicePage::InputMapping,
                            DevicePage::OutputMapping, DevicePage::Adr, DevicePage::Diagnostics,
                            DevicePage::Advanced}) {
        // This ties DevicePageCaption to DevicePageHelpTopic: whatever caption a page is given
        // must still be one the topic lookup knows, or the page falls back to the welcome topic.
        EXPECT_NE(DevicePageHelpTopic(DevicePageCaption(page)), "welcometopic.htm");
    }
}

TEST(DeviceWindowPages, CaptionNamesNodeProductAndUserName)
{
    const auto device = ShippedDevice("example_ac_drive.eds");
    // The MAC ID is set by hand, so the expected "Node 5" does not depend on the EDS file.
    device->MacId = 5;
    const QString plain = DeviceWindowCaption(*device);
    // Without a user name the caption is "Node", the MAC ID, one space and the product name, with
    // nothing after it.
    EXPECT_EQ(plain, QStringLiteral("Node 5 ") + device->ProductName);
    device->Name = QStringLiteral("Conveyor");
    // A user name is appended after exactly three spaces, so the plain caption must stay a prefix
    // of the named one.
    EXPECT_EQ(DeviceWindowCaption(*device), plain + QStringLiteral("   Conveyor"));
}
