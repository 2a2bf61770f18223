// Reading a device description from its normalised EDS text. Every key is found through one
// keyword index, so a device with a thousand parameters costs a thousand index lookups rather
// than a thousand scans of the whole text.
#include "base/Conversions.h"
#include "base/CorvixError.h"
#include "base/Windows1252.h"
#include "device/DeviceNetDevice.h"
#include "eds/EdsKeyIndex.h"
#include "values/NumberText.h"

#include <QHash>

#include <algorithm>
#include <array>

namespace corvix {

namespace {

// Parameter instances are 16-bit in the Parameter object; a larger MaxInst cannot describe more.
constexpr int64_t kLastParameterInstance = 0xFFFF;
// A Param entry with fewer comma-separated fields than this is logged as a definition error and
// skipped.
constexpr int kRequiredParameterFields = 12;

// Every text taken from the EDS bytes is decoded as Windows-1252.
QString text(const QByteArray& bytes)
{
    return DecodeWindows1252(bytes);
}

// For example, prefix "Param" and n = 12 give the key "Param12=".
QByteArray numberedKey(const char* prefix, int64_t n)
{
    return QByteArray(prefix) + QByteArray::number(n) + '=';
}

// The first field of the entry numbered n (1 = the first entry) read as an integer; the entry
// list holds the first fields as read.
struct IoEntries {
    QByteArrayList inputs;
    QByteArrayList outputs;
};

// Reads Input1=, Input2=, … from the section start onward and stops at the first number with no
// entry. With Input1 and Input3 but no Input2, only Input1 is kept. Entry n ends up at index n-1,
// and an empty first field is stored as "0".
QByteArrayList readIoEntries(const EdsKeyIndex& index, const char* prefix, int64_t from)
{
    QByteArrayList sizes;
    const int64_t end = index.Text().size();
    for (int64_t n = 1;; ++n) {
        int64_t position = -1;
        const QByteArrayList fields =
            ReadValueFields(index, numberedKey(prefix, n), from, end, position);
        // A negative position means the key was not found.
        if (position < 0) {
            return sizes;
        }
        const QByteArray first = fields.value(0);
        sizes.append(first.isEmpty() ? QByteArray("0") : first);
    }
}

// Field 1 of the entry a connection's info names, or 0 when the number names no entry read.
int64_t defaultSize(const QByteArray& entryNumber, const QByteArrayList& entries)
{
    // Text that is not a number, a value below 1, or a value beyond the entries read all give 0.
    // For example, "2" with inputs {"8","4"} gives 4.
    const auto n = TryTextToInt64(text(entryNumber));
    if (!n || *n < 1 || *n > entries.size()) {
        return 0;
    }
    return TextToInt64(text(entries[*n - 1]));
}

// "ProxyParam" or "ProxiedParam" when the file has such an entry for instance i.
const char* proxyPrefix(const EdsKeyIndex& index, int64_t i)
{
    // ProxyParam is tried first. Both are searched across the whole text, not only the parameter
    // section.
    for (const char* prefix : {"ProxyParam", "ProxiedParam"}) {
        if (index.Find(numberedKey(prefix, i), 0, index.Text().size()) >= 0) {
            return prefix;
        }
    }
    return nullptr;
}

}  // namespace

// Groups are read after parameters because readGroups looks parameters up by number. The scanner
// check works on the raw text, not the index.
void TDeviceNetDevice::readEds(const QByteArray& edsText)
{
    const EdsKeyIndex index(edsText);
    ProductName = text(ReadQuotedValue(index, "ProdName=", 0, edsText.size()));
    readIdentity(index);
    readQuickConnect(index);
    readIoInfo(index);
    readParameters(index);
    readGroups(index);
    if (TDevScannerCfgClass::IsScannerEds(edsText)) {
        ScannerConfig = std::make_unique<TDevScannerCfgClass>(this, edsText);
    }
}

void TDeviceNetDevice::readIdentity(const EdsKeyIndex& index)
{
    // Every key is searched across the whole text. A member pointer is set only for the four
    // identity numbers and stays null for the others.
    struct InfoKey {
        const char* key;
        const char* label;
        bool quoted;  // the description is shown without its quotes, the rest as written
        int TDeviceNetDevice::*identity;
    };
    static const std::array<InfoKey, 16> keys = {{
        {"DescText=", "DescText : ", true, nullptr},
        {"CreateDate=", "CreateDate : ", false, nullptr},
        {"CreateTime=", "CreateTime : ", false, nullptr},
        {"ModDate=", "ModDate : ", false, nullptr},
        {"ModTime=", "ModTime : ", false, nullptr},
        {"Revision=", "Revision : ", false, nullptr},
        {"VendCode=", "VendCode : ", false, &TDeviceNetDevice::VendorCode},
        {"ProdType=", "ProdType : ", false, &TDeviceNetDevice::ProductType},
        {"ProdCode=", "ProdCode : ", false, &TDeviceNetDevice::ProductCode},
        {"MajRev=", "MajRev : ", false, &TDeviceNetDevice::MajorRevision},
        {"MinRev=", "MinRev : ", false, nullptr},
        {"VendName=", "VendName : ", false, nullptr},
        {"ProdTypeStr=", "ProdTypeStr : ", false, nullptr},
        {"ProdName=", "ProdName : ", false, nullptr},
        {"Catalog=", "Catalog : ", false, nullptr},
        {"Icon=", "Icon : ", false, nullptr},
    }};
    const int64_t end = index.Text().size();
    for (const InfoKey& k : keys) {
        const QString value = text(k.quoted ? ReadQuotedValue(index, k.key, 0, end)
                                            : ReadValue(index, k.key, 0, end));
        // A missing or empty key adds no information line and leaves the identity field at 0.
        if (value.isEmpty()) {
            continue;
        }
        EdsInfo.append(QLatin1String(k.label) + value);
        if (k.identity) {
            // The number is converted from the same text that is shown. For example, a VendCode
            // value 42 gives the line "VendCode : 42" and VendorCode 42.
            this->*k.identity = TextToInt32(value);
        }
    }
}

void TDeviceNetDevice::readQuickConnect(const EdsKeyIndex& index)
{
    int64_t position = -1;
    const QByteArrayList fields =
        ReadValueFields(index, "DNetQC=", 0, index.Text().size(), position);
    // Without DNetQC=, both Quick Connect fields keep their defaults.
    if (position < 0) {
        return;
    }
    try {
        // The first field passes through BinaryToDecimalText before the integer conversion. Any
        // ConversionError on the way is reported as this one CorvixError message.
        QuickConnectSupport = TextToInt64(BinaryToDecimalText(text(fields.value(0))));
    } catch (const ConversionError&) {
        throw CorvixError(QStringLiteral("Invalid Quick connect support value"));
    }
    if (fields.size() > 1) {
        // A second field that is not a number keeps the earlier value.
        QuickConnectSecondField = TryTextToInt64(text(fields[1])).value_or(QuickConnectSecondField);
    }
}

void TDeviceNetDevice::readIoInfo(const EdsKeyIndex& index)
{
    const int64_t end = index.Text().size();
    // Every IOInfo key below is searched from the section header to the end of the text.
    const int64_t from = index.Find("[IOInfo]", 0, end);
    if (from < 0) {
        return;
    }
    int64_t position = -1;
    const QByteArrayList defaults = ReadValueFields(index, "Default=", from, end, position);
    // A missing or empty Default= field leaves DefaultConnections unchanged.
    if (!defaults.value(0).isEmpty()) {
        DefaultConnections = TextToInt64(text(defaults[0]));
    }
    // Both entry lists are read once, before the connection keys, because each connection names
    // its entries by number.
    const IoEntries entries{readIoEntries(index, "Input", from),
                            readIoEntries(index, "Output", from)};
    struct Connection {
        const char* key;
        int64_t TDeviceNetDevice::*input;
        int64_t TDeviceNetDevice::*output;
    };
    static const std::array<Connection, 4> connections = {{
        {"StrobeInfo=", &TDeviceNetDevice::StrobeInputSize, &TDeviceNetDevice::StrobeOutputSize},
        {"PollInfo=", &TDeviceNetDevice::PollInputSize, &TDeviceNetDevice::PollOutputSize},
        {"CosInfo=", &TDeviceNetDevice::CosInputSize, &TDeviceNetDevice::CosOutputSize},
        {"CyclicInfo=", &TDeviceNetDevice::CyclicInputSize, &TDeviceNetDevice::CyclicOutputSize},
    }};
    for (const Connection& c : connections) {
        const QByteArrayList fields = ReadValueFields(index, c.key, from, end, position);
        // Only a value with exactly three fields is used; fields 2 and 3 name an input and an
        // output entry. For example, PollInfo= x,1,2 with inputs {"8"} and outputs {"0","4"} gives
        // 8 and 4. Any other field count leaves both sizes untouched.
        if (fields.size() != 3) {
            continue;
        }
        this->*c.input = defaultSize(fields[1], entries.inputs);
        this->*c.output = defaultSize(fields[2], entries.outputs);
    }
}

void TDeviceNetDevice::readParameters(const EdsKeyIndex& index)
{
    const int64_t end = index.Text().size();
    const int64_t from = index.Find("[ParamClass]", 0, end);
    if (from < 0) {
        return;
    }
    // Set as soon as the section exists, even when MaxInst is missing or zero and no parameter is
    // read.
    hasParameterList_ = true;
    const auto maxInst = TryTextToInt64(text(ReadValue(index, "MaxInst=", from, end)));
    ParamClassDescriptor =
        TryTextToInt64(text(ReadValue(index, "Descriptor=", from, end))).value_or(0);
    if (!maxInst || *maxInst == 0) {
        return;
    }
    // Instances run from 1 to MaxInst, capped at 65535. A negative MaxInst runs the loop zero
    // times.
    const int64_t last = std::min(*maxInst, kLastParameterInstance);
    for (int64_t i = 1; i <= last; ++i) {
        const QString number = QString::number(i);
        // A proxy entry skips the instance even when a Param entry exists for it.
        if (const char* proxy = proxyPrefix(index, i)) {
            DefinitionErrors.append(QLatin1String(proxy) + number +
                                    QStringLiteral("  is not supported by Corvix"));
            continue;
        }
        const QByteArray key = numberedKey("Param", i);
        int64_t definitionEnd = -1;
        const QByteArrayList definition = ReadValueFields(index, key, 0, end, definitionEnd);
        if (definitionEnd < 0) {
            continue;
        }
        int64_t enumEnd = -1;
        // A second occurrence of the same ParamN= key after the definition holds the enumeration.
        QByteArrayList enumFields = ReadValueFields(index, key, definitionEnd, end, enumEnd);
        auto enumForm = TDevParameterClass::EnumForm::TextsFromMinimum;
        // Without a second "ParamN=" the enumeration may be written as vendors do, "EnumN=" with
        // value, text pairs (an extension of the program's original EDS reading).
        if (enumEnd < 0) {
            enumFields = ReadValueFields(index, numberedKey("Enum", i), 0, end, enumEnd);
            if (enumEnd >= 0) {
                enumForm = TDevParameterClass::EnumForm::ValueTextPairs;
            }
        }
        // The field count is checked only after the enumeration search. A short definition is
        // skipped whatever enumeration was found.
        if (definition.size() < kRequiredParameterFields) {
            DefinitionErrors.append(
                QStringLiteral("Too few fields in parameter definition of Parameter ") + number);
            continue;
        }
        std::unique_ptr<TDevParameterClass> parameter;
        // A construction failure logs two lines, the generic one and the error's own message.
        try {
            parameter =
                std::make_unique<TDevParameterClass>(definition, enumFields, int(i), enumForm);
        } catch (const CorvixError& error) {
            DefinitionErrors.append(
                QStringLiteral("Illegal entry in parameter definition of Parameter ") + number);
            DefinitionErrors.append(error.message());
            continue;
        }
        // Excluded parameters are dropped without an error line.
        if (parameter->IsExcluded()) {
            continue;
        }
        // The back pointer is set before storing. parameters_ owns the object from here on.
        parameter->SetDevice(this);
        parameters_.push_back(std::move(parameter));
    }
}

void TDeviceNetDevice::readGroups(const EdsKeyIndex& index)
{
    // With no parameters, not even the "All Parameters" group is made, and ParameterGroups stays
    // empty.
    if (parameters_.empty()) {
        return;
    }
    TParameterGroup all{QStringLiteral("All Parameters"), {}};
    QHash<int64_t, TDevParameterClass*> byNumber;
    for (const auto& parameter : parameters_) {
        all.Members.append(parameter.get());
        // Should two parameters share a number, the later one replaces the earlier in the lookup.
        byNumber.insert(parameter->Number(), parameter.get());
    }
    ParameterGroups.append(all);
    const int64_t end = index.Text().size();
    int64_t from = index.Find("[Groups]", 0, end);
    if (from < 0) {
        return;
    }
    for (int64_t n = 1;; ++n) {
        int64_t position = -1;
        const QByteArrayList fields =
            ReadValueFields(index, numberedKey("Group", n), from, end, position);
        if (position < 0) {
            return;
        }
        // Each group is searched from the end of the previous one. A GroupN written before
        // GroupN-1 is therefore not found and ends the list.
        from = position;
        TParameterGroup group{text(fields.value(0)), {}};
        // Field 0 is the name and field 1 is passed over. Member numbers with no read parameter
        // (proxied, faulty or excluded) are left out.
        for (qsizetype f = 2; f < fields.size(); ++f) {
            if (TDevParameterClass* member = byNumber.value(TextToInt64(text(fields[f])))) {
                group.Members.append(member);
            }
        }
        ParameterGroups.append(group);
    }
}

}  // namespace corvix
