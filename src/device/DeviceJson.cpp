/*
 * Turns a device into a JSON tree for export. DeviceToJson builds the parameter array through
 * ParameterToJson and adds a "scanner" object through ScannerConfigToJson only when the device has
 * a scanner configuration. Typed values appear as raw/display pairs built by valuePair, and groups
 * list member parameter numbers instead of copies. The input and output memory tables share one
 * helper, and 64-bit device fields are cast to qint64 for QJsonValue.
 */
#include "device/DeviceJson.h"

#include "device/DeviceNetDevice.h"

#include <QJsonArray>

namespace corvix {

namespace {

QJsonArray toArray(const QStringList& texts)
{
    return QJsonArray::fromStringList(texts);
}

// The display text comes from the data type's GetValue, with a leading "0B" removed. For example,
// "0B1010" becomes "1010" while raw stays as given.
QJsonObject valuePair(const TDeviceNetDataTypes& type, const QString& raw)
{
    QString display = type.GetValue(raw);
    if (display.startsWith(QLatin1String("0B"))) {
        display.remove(0, 2);
    }
    return {{"raw", raw}, {"display", display}};
}

// The three spare numbers become one array in the order A, B, C.
QJsonArray linearTables(const QList<THitachiLinearMappingTable>& tables)
{
    QJsonArray array;
    for (const THitachiLinearMappingTable& table : tables) {
        array.append(QJsonObject{{"name", table.Name},
                                 {"firstAddress", table.FirstAddress},
                                 {"prefix", table.Prefix},
                                 {"suffix", table.Suffix},
                                 {"spareNumbers", QJsonArray{table.SpareNumberA, table.SpareNumberB,
                                                             table.SpareNumberC}}});
    }
    return array;
}

// Each string list becomes its own array in its own order. Nothing here checks that the lists are
// of equal length.
QJsonObject memoryTables(const QStringList& names, const QStringList& types,
                         const QStringList& sizes, const QStringList& readOnlyBits,
                         int elementWidth, const QList<THitachiLinearMappingTable>& linear,
                         const QString& linearHelp)
{
    return {{"names", toArray(names)},        {"types", toArray(types)},
            {"sizes", toArray(sizes)},        {"readOnlyBits", toArray(readOnlyBits)},
            {"elementWidth", elementWidth},   {"linearMappingTables", linearTables(linear)},
            {"linearMappingHelp", linearHelp}};
}

}  // namespace

QJsonObject ParameterToJson(TDevParameterClass& parameter)
{
    const TDeviceNetDataTypes& type = parameter.DataType();
    // The value pair starts from the type's plain text. Its display is then replaced by the
    // parameter's display text, and the text with units is added. Minimum, maximum and default
    // keep the type's plain text.
    QJsonObject value = valuePair(type, type.Value());
    value.insert("display", parameter.GetDisplayValue());
    value.insert("displayWithUnits", parameter.GetDisplayValueWithUnits());
    return {
        {"number", parameter.Number()},
        {"displayName", parameter.DisplayName()},
        {"units", parameter.Units()},
        {"helpText", parameter.HelpText()},
        {"requestPath", parameter.RequestPath()},
        {"linkPathSize", parameter.LinkPathSize()},
        {"descriptor", parameter.Descriptor()},
        {"dataTypeCode", parameter.DataTypeCode()},
        {"dataSize", parameter.DataSize()},
        {"readOnly", parameter.IsReadOnly()},
        {"minimum", valuePair(type, type.Minimum())},
        {"maximum", valuePair(type, type.Maximum())},
        {"default", valuePair(type, type.DefaultValue())},
        {"value", value},
        {"enumStrings", toArray(parameter.EnumStrings())},
        {"scaling", QJsonObject{{"multiplier", parameter.Multiplier()},
                                {"divisor", parameter.Divisor()},
                                {"base", parameter.Base()},
                                {"offset", parameter.Offset()},
                                {"multiplierLink", parameter.MultiplierLink()},
                                {"divisorLink", parameter.DivisorLink()},
                                {"baseLink", parameter.BaseLink()},
                                {"offsetLink", parameter.OffsetLink()},
                                {"precision", parameter.Precision()}}},
    };
}

QJsonObject ScannerConfigToJson(const TDevScannerCfgClass& config)
{
    // Every field is copied as it stands. Input and output differ only in which members are
    // passed.
    return {
        {"inputTables",
         memoryTables(config.InputTableNames, config.InputTableTypes, config.InputTableSizes,
                      config.InputReadOnlyBits, config.InputElementWidth, config.InputHitachiTables,
                      config.InputHitachiHelp)},
        {"outputTables",
         memoryTables(config.OutputTableNames, config.OutputTableTypes, config.OutputTableSizes,
                      config.OutputReadOnlyBits, config.OutputElementWidth,
                      config.OutputHitachiTables, config.OutputHitachiHelp)},
        {"slaveMode", config.SlaveMode},
        {"sharedInputs", config.SharedInputs},
        {"adrSupported", config.AdrSupported},
        {"quickConnectSupported", config.QuickConnectSupported},
        {"expectedPacketRate", config.ExpectedPacketRate},
        {"interscanDelay", config.InterscanDelay},
        {"transmitRetries", config.TransmitRetries},
        {"backgroundPollRatio", config.BackgroundPollRatio},
        {"mapAlignment", config.MapAlignment},
    };
}

QJsonObject DeviceToJson(TDeviceNetDevice& device)
{
    QJsonArray parameters;
    for (const auto& parameter : device.Parameters()) {
        parameters.append(ParameterToJson(*parameter));
    }
    QJsonArray groups;
    // Members are written as parameter numbers, which a reader matches against the "number" field
    // in "parameters". Group 0 ("All Parameters") is included like any other group.
    for (const TParameterGroup& group : device.ParameterGroups) {
        QJsonArray members;
        for (const TDevParameterClass* member : group.Members) {
            members.append(member->Number());
        }
        groups.append(QJsonObject{{"name", group.Name}, {"members", members}});
    }
    QJsonObject json{
        {"edsFileName", device.EdsFileName},
        {"macId", device.MacId},
        {"name", device.Name},
        {"identity", QJsonObject{{"vendorCode", device.VendorCode},
                                 {"productType", device.ProductType},
                                 {"productCode", device.ProductCode},
                                 {"majorRevision", device.MajorRevision}}},
        {"productName", device.ProductName},
        {"withoutEds", device.WithoutEds},
        {"edsInfo", toArray(device.EdsInfo)},
        {"quickConnect", QJsonObject{{"support", qint64(device.QuickConnectSupport)},
                                     {"secondField", qint64(device.QuickConnectSecondField)},
                                     {"enabled", device.QuickConnectEnabled}}},
        {"io", QJsonObject{{"defaultConnections", qint64(device.DefaultConnections)},
                           {"pollInputSize", qint64(device.PollInputSize)},
                           {"pollOutputSize", qint64(device.PollOutputSize)},
                           {"strobeInputSize", qint64(device.StrobeInputSize)},
                           {"strobeOutputSize", qint64(device.StrobeOutputSize)},
                           {"cosInputSize", qint64(device.CosInputSize)},
                           {"cosOutputSize", qint64(device.CosOutputSize)},
                           {"cyclicInputSize", qint64(device.CyclicInputSize)},
                           {"cyclicOutputSize", qint64(device.CyclicOutputSize)}}},
        {"hasParameterList", device.HasParameterList()},
        {"paramClassDescriptor", qint64(device.ParamClassDescriptor)},
        {"parameters", parameters},
        {"groups", groups},
        {"definitionErrors", toArray(device.DefinitionErrors)},
    };
    // Without a scanner configuration the key is absent, not null.
    if (device.ScannerConfig) {
        json.insert("scanner", ScannerConfigToJson(*device.ScannerConfig));
    }
    return json;
}

}  // namespace corvix
