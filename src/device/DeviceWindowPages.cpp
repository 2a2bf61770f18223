/*
 * Decides which pages a device window shows and in what order, gives each page its tab caption,
 * maps a caption back to a help topic, and builds the window title. DeviceWindowPages works from
 * three inputs: the device's parameter groups, its scanner configuration and whether the network
 * is online. DevicePageCaption puts an accelerator ampersand in each caption, and
 * DevicePageHelpTopic accepts a caption with or without a leading ampersand.
 */
#include "device/DeviceWindowPages.h"

#include "device/DeviceNetDevice.h"

namespace corvix {

// The order is fixed: Parameter, then the scanner pages, then Advanced, then EDS, which is always
// there and always last. For example, an offline device with no parameter groups and no scanner
// gets only EDS; the same device online gets Advanced and EDS.
QList<DevicePage> DeviceWindowPages(const TDeviceNetDevice& device, bool online)
{
    QList<DevicePage> pages;
    if (!device.ParameterGroups.isEmpty()) {
        pages.append(DevicePage::Parameter);
    }
    if (const TDevScannerCfgClass* scanner = device.ScannerConfig.get()) {
        pages.append(DevicePage::ScanList);
        if (!scanner->InputTableNames.isEmpty()) {
            pages.append(DevicePage::InputMapping);
        }
        if (!scanner->OutputTableNames.isEmpty()) {
            pages.append(DevicePage::OutputMapping);
        }
        if (scanner->AdrSupported) {
            pages.append(DevicePage::Adr);
        }
        // Diagnostics needs both a scanner configuration and an online network; Advanced below
        // needs only the network.
        if (online) {
            pages.append(DevicePage::Diagnostics);
        }
    }
    if (online) {
        pages.append(DevicePage::Advanced);
    }
    pages.append(DevicePage::Eds);
    return pages;
}

QString DevicePageCaption(DevicePage page)
{
    switch (page) {
        case DevicePage::Parameter:
            return QStringLiteral("&Parameter");
        case DevicePage::ScanList:
            return QStringLiteral("&Scanlist");
        case DevicePage::InputMapping:
            return QStringLiteral("&Input");
        case DevicePage::OutputMapping:
            return QStringLiteral("&Output");
        case DevicePage::Adr:
            return QStringLiteral("&ADR");
        case DevicePage::Diagnostics:
            return QStringLiteral("&Diagnostics");
        case DevicePage::Advanced:
            return QStringLiteral("Advan&ced");
        case DevicePage::Eds:
            return QStringLiteral("&EDS");
    }
    return {};
}

// The is helper only tries the caption bare or with a leading ampersand. "Advan&ced" has its
// ampersand in the middle of the word, so it is compared whole. A caption not listed here, such as
// "&EDS", gets the welcome topic.
QString DevicePageHelpTopic(const QString& caption)
{
    const auto is = [&caption](const char* name) {
        const QString text = QLatin1String(name);
        return caption == text || caption == u'&' + text;
    };
    if (is("Parameter")) return QStringLiteral("editindeviceproperties.htm");
    if (is("Scanlist")) return QStringLiteral("addingslavestoascnnerssca.htm");
    if (is("Input") || is("Output")) return QStringLiteral("scanlisttableiomapping.htm");
    if (is("ADR")) return QStringLiteral("adr.htm");
    if (caption == QLatin1String("Advan&ced")) return QStringLiteral("advanced.htm");
    if (is("Diagnostics")) return QStringLiteral("scanlistdiagnostics.htm");
    return QStringLiteral("welcometopic.htm");
}

// Example: MAC ID 5, product name "Scanner" and name "Pump" give "Node 5 Scanner   Pump". An empty
// name leaves "Node 5 Scanner".
QString DeviceWindowCaption(const TDeviceNetDevice& device)
{
    QString caption = QStringLiteral("Node %1 %2").arg(device.MacId).arg(device.ProductName);
    if (!device.Name.isEmpty()) {
        caption += QStringLiteral("   ") + device.Name;
    }
    return caption;
}

}  // namespace corvix
