/*
 * Implements eds show, which builds the device described by an EDS file, turns it into JSON with
 * DeviceToJson and prints either that JSON or a text form of it. The text form reads fields back
 * from the JSON: printDevice walks identity, information lines, Quick Connect, I/O sizes,
 * parameters, groups and definition errors. It calls printParameter once per parameter and
 * printScanner when a scanner object is present; printScanner prints the input and output tables
 * through printTables.
 */
#include "CliCommand.h"
#include "CliSupport.h"
#include "EdsSupport.h"
#include "device/DeviceJson.h"

#include <QJsonArray>

namespace corvix::cli {

namespace {

// Joins the array's entries as text: numbers are written as integers and everything else as its
// string, so [3, "x"] becomes "3, x".
QString joined(const QJsonArray& array, const QString& separator = QStringLiteral(", "))
{
    QStringList texts;
    for (const QJsonValue& value : array) {
        texts.append(value.isDouble() ? QString::number(value.toInteger()) : value.toString());
    }
    return texts.join(separator);
}

QString number(const QJsonObject& object, const char* key)
{
    // Writes the key's value as an integer. A missing or non-numeric key gives "0".
    return QString::number(object.value(QLatin1String(key)).toInteger());
}

QString rawAndDisplay(const QJsonObject& pair)
{
    // Writes a raw value followed by its display form in brackets, for example "5 (0.5 V)".
    return pair["raw"].toString() + QStringLiteral(" (") + pair["display"].toString() + u')';
}

// Prints one parameter's fields, indented under the "Parameters" line.
void printParameter(const QJsonObject& p)
{
    PrintOut(QStringLiteral("  Parameter %1").arg(p["displayName"].toString()));
    PrintOut(QStringLiteral("    Units: %1").arg(p["units"].toString()));
    PrintOut(QStringLiteral("    Request path: %1 (size %2)")
                 .arg(p["requestPath"].toString(), p["linkPathSize"].toString()));
    PrintOut(QStringLiteral("    Descriptor: %1  Data type: %2  Size: %3  Read-only: %4")
                 .arg(p["descriptor"].toString(), p["dataTypeCode"].toString(),
                      p["dataSize"].toString(),
                      p["readOnly"].toBool() ? QStringLiteral("yes") : QStringLiteral("no")));
    PrintOut(QStringLiteral("    Minimum: %1  Maximum: %2  Default: %3")
                 .arg(rawAndDisplay(p["minimum"].toObject()),
                      rawAndDisplay(p["maximum"].toObject()),
                      rawAndDisplay(p["default"].toObject())));
    PrintOut(QStringLiteral("    Value: %1").arg(rawAndDisplay(p["value"].toObject())));
    // The enumeration line appears only when the parameter has enumeration strings.
    if (!p["enumStrings"].toArray().isEmpty()) {
        PrintOut(QStringLiteral("    Enumeration: %1")
                     .arg(joined(p["enumStrings"].toArray(), QStringLiteral(" | "))));
    }
    const QJsonObject s = p["scaling"].toObject();
    PrintOut(QStringLiteral("    Scaling: multiplier %1, divisor %2, base %3, offset %4, "
                            "precision %5; links %6, %7, %8, %9")
                 .arg(s["multiplier"].toString(), s["divisor"].toString(), s["base"].toString(),
                      s["offset"].toString(), s["precision"].toString(),
                      s["multiplierLink"].toString(), s["divisorLink"].toString(),
                      s["baseLink"].toString(), s["offsetLink"].toString()));
    // The help text may hold line breaks of its own (CR followed by a blank).
    QString help = p["helpText"].toString();
    // Each CR becomes a line break and six spaces, so the help text's own lines stay indented
    // under the parameter.
    help.replace(u'\r', QStringLiteral("\n      "));
    PrintOut(QStringLiteral("    Help: %1").arg(help));
}

// Prints one direction's tables. Names, sizes, read-only bits and types are parallel arrays read
// at the same index i, so entry i of each array describes the same table. The linear mapping
// tables follow, one line each.
void printTables(const char* direction, const QJsonObject& t)
{
    PrintOut(QStringLiteral("  %1 tables (element width %2 bytes):")
                 .arg(QLatin1String(direction), number(t, "elementWidth")));
    const QJsonArray names = t["names"].toArray();
    for (qsizetype i = 0; i < names.size(); ++i) {
        PrintOut(QStringLiteral("    %1: size %2, read-only bits %3, type %4")
                     .arg(names[i].toString(), t["sizes"][i].toString(),
                          t["readOnlyBits"][i].toString(), t["types"][i].toString()));
    }
    for (const QJsonValue& value : t["linearMappingTables"].toArray()) {
        const QJsonObject linear = value.toObject();
        PrintOut(QStringLiteral("    Linear mapping %1: first address %2, prefix '%3', "
                                "suffix '%4'")
                     .arg(linear["name"].toString(), number(linear, "firstAddress"),
                          linear["prefix"].toString(), linear["suffix"].toString()));
    }
}

// Prints the scanner's input and output tables, its feature flags and its timing and mapping
// settings.
void printScanner(const QJsonObject& s)
{
    PrintOut(QStringLiteral("Scanner:"));
    printTables("Input", s["inputTables"].toObject());
    printTables("Output", s["outputTables"].toObject());
    PrintOut(QStringLiteral("  Slave mode: %1  Shared inputs: %2  ADR: %3  Quick Connect: %4")
                 .arg(s["slaveMode"].toBool())
                 .arg(s["sharedInputs"].toBool())
                 .arg(s["adrSupported"].toBool())
                 .arg(s["quickConnectSupported"].toBool()));
    PrintOut(QStringLiteral("  Expected packet rate %1 ms, interscan delay %2 ms, transmit "
                            "retries %3, background poll ratio %4, map alignment %5")
                 .arg(number(s, "expectedPacketRate"), number(s, "interscanDelay"),
                      number(s, "transmitRetries"), number(s, "backgroundPollRatio"),
                      number(s, "mapAlignment")));
}

// Prints the device object in a fixed order: identity, information lines, Quick Connect, I/O
// sizes, parameters, groups and definition errors.
void printDevice(const QJsonObject& d)
{
    const QJsonObject id = d["identity"].toObject();
    PrintOut(QStringLiteral("Product name: %1").arg(d["productName"].toString()));
    PrintOut(QStringLiteral("Identity: vendor %1, product type %2, product code %3, major "
                            "revision %4")
                 .arg(number(id, "vendorCode"), number(id, "productType"),
                      number(id, "productCode"), number(id, "majorRevision")));
    PrintOut(QStringLiteral("Information:"));
    for (const QJsonValue& line : d["edsInfo"].toArray()) {
        PrintOut(QStringLiteral("  ") + line.toString());
    }
    const QJsonObject qc = d["quickConnect"].toObject();
    PrintOut(QStringLiteral("Quick Connect: support %1, second field %2")
                 .arg(number(qc, "support"), number(qc, "secondField")));
    const QJsonObject io = d["io"].toObject();
    PrintOut(QStringLiteral("Default connections: %1").arg(number(io, "defaultConnections")));
    PrintOut(QStringLiteral("I/O sizes in/out: poll %1/%2, strobe %3/%4, change of state %5/%6, "
                            "cyclic %7/%8")
                 .arg(number(io, "pollInputSize"), number(io, "pollOutputSize"),
                      number(io, "strobeInputSize"), number(io, "strobeOutputSize"),
                      number(io, "cosInputSize"), number(io, "cosOutputSize"),
                      number(io, "cyclicInputSize"), number(io, "cyclicOutputSize")));
    PrintOut(
        QStringLiteral("Parameter class descriptor: %1").arg(number(d, "paramClassDescriptor")));
    const QJsonArray parameters = d["parameters"].toArray();
    // The count line comes first, then one block per parameter.
    PrintOut(QStringLiteral("Parameters: %1").arg(parameters.size()));
    for (const QJsonValue& p : parameters) {
        printParameter(p.toObject());
    }
    PrintOut(QStringLiteral("Groups:"));
    for (const QJsonValue& g : d["groups"].toArray()) {
        // Each group is printed as its name followed by its members joined with commas.
        PrintOut(
            QStringLiteral("  %1: %2").arg(g["name"].toString(), joined(g["members"].toArray())));
    }
    PrintOut(QStringLiteral("Definition errors:"));
    for (const QJsonValue& line : d["definitionErrors"].toArray()) {
        PrintOut(QStringLiteral("  ") + line.toString());
    }
    // The scanner section is printed only when the JSON has a "scanner" key.
    if (d.contains(QLatin1String("scanner"))) {
        printScanner(d["scanner"].toObject());
    }
}

}  // namespace

// Parses one FILE and the --json switch, builds the device and prints it. Exit code 2 means a bad
// command line and 1 means the device could not be built from the file.
int EdsShow(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Prints the device an EDS file describes: identity, information lines, "
                       "Quick Connect, I/O sizes, parameters, groups, definition errors and a "
                       "scanner's tables and settings."));
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("The EDS file."));
    const QCommandLineOption json(QStringLiteral("json"), QStringLiteral("Print JSON."));
    parser.addOption(json);
    if (const auto done = ParseCommandLine(parser, arguments)) {
        return *done;
    }
    if (parser.positionalArguments().size() != 1) {
        PrintError(QStringLiteral("%1 takes exactly one FILE.").arg(arguments.value(0)));
        return ExitUsage;
    }
    const auto device = DeviceFromEdsFile(parser.positionalArguments().first());
    if (!device) {
        return ExitFailed;
    }
    const QJsonObject object = DeviceToJson(*device);
    if (parser.isSet(json)) {
        PrintJson(object);
    } else {
        printDevice(object);
    }
    return ExitSuccess;
}

}  // namespace corvix::cli
