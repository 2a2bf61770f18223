#include "device/DevParameterClass.h"

#include "base/Conversions.h"
#include "base/CorvixError.h"
#include "base/Windows1252.h"
#include "values/CardinalDataTypes.h"
#include "values/DataTypeFactory.h"
#include "values/NumberText.h"
#include "values/StringDataTypes.h"

#include <QScopeGuard>

namespace corvix {

namespace {

// Descriptor bits of a Parameter object instance (CIP Parameter object, attribute 4).
constexpr int64_t kScalingDefined = 0x0004;
constexpr int64_t kReadOnly = 0x0010;
constexpr int64_t kPrecisionDefined = 0x0040;
constexpr int64_t kNotKept = 0x0200;

constexpr int kRequiredFields = 12;

QString hexByte(int value)
{
    return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
}

QString withoutBinaryPrefix(const QString& text)
{
    return text.startsWith(QLatin1String("0B")) ? text.mid(2) : text;
}

bool isInteger(const QString& text)
{
    return TryTextToInt64(text).has_value();
}

qsizetype indexIgnoringCase(const QStringList& strings, const QString& text)
{
    for (qsizetype i = 0; i < strings.size(); ++i) {
        if (strings[i].compare(text, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return -1;
}

}  // namespace

uint32_t StateColourRgb(StateColour colour)
{
    switch (colour) {
        case StateColour::Navy:
            return 0x000080;
        case StateColour::Purple:
            return 0x800080;
        case StateColour::Gray:
            return 0x808080;
        case StateColour::Red:
            break;
    }
    return 0xFF0000;
}

TDevParameterClass::TDevParameterClass(const QByteArrayList& fields,
                                       const QByteArrayList& enumFields, int number,
                                       EnumForm enumForm)
    : number_(number)
{
    if (fields.size() < kRequiredFields) {
        throw CorvixError(
            QStringLiteral("Too few fields in parameter definition of Parameter %1").arg(number));
    }
    // The instance must fit the two bytes of the request path's instance segment.
    if (number < 1 || number > 0xFFFF) {
        throw CorvixError(QStringLiteral("Parameter number %1 is out of range").arg(number));
    }
    const auto field = [&fields](int oneBased) {
        return oneBased <= fields.size() ? DecodeWindows1252(fields[oneBased - 1]) : QString();
    };

    reservedField_ = field(1);
    linkPathSize_ = field(2);
    requestPath_ = field(3);
    descriptor_ = field(4);
    dataTypeCode_ = field(5);
    dataSize_ = field(6);
    displayName_ = QString::number(number) + QStringLiteral(": ") + field(7);
    units_ = field(8);
    helpText_ = field(9).replace(QLatin1String("\\n"), QLatin1String("\r "));
    minimumText_ = ToLocaleDecimalSeparator(field(10));
    maximumText_ = ToLocaleDecimalSeparator(field(11));
    defaultText_ = ToLocaleDecimalSeparator(field(12));
    multiplier_ = field(13);
    divisor_ = field(14);
    base_ = field(15);
    offset_ = field(16);
    multiplierLink_ = field(17);
    divisorLink_ = field(18);
    baseLink_ = field(19);
    offsetLink_ = field(20);
    precision_ = field(21);

    // The value attribute (1) of this instance of the Parameter object (class 0x0F).
    if (requestPath_.isEmpty()) {
        requestPath_ = QStringLiteral("20 0F 25 %1 %2 30 01")
                           .arg(hexByte(number & 0xFF), hexByte(number >> 8));
    }
    const std::optional<int64_t> code = TryTextToInt64(dataTypeCode_);
    // A number needs a default; an empty string is a default of its own.
    if (defaultText_.isEmpty() && !(code && IsStringDataTypeCode(*code))) {
        defaultText_ = QStringLiteral("0");
    }
    if (enumForm == EnumForm::ValueTextPairs) {
        readValueTextPairs(enumFields);
    } else {
        for (const QByteArray& text : enumFields) {
            enumStrings_ << DecodeWindows1252(text);
        }
    }
    if (enumStrings_.isEmpty() && code && IsBoolDataTypeCode(*code)) {
        enumStrings_ << QStringLiteral("False") << QStringLiteral("True");
    }

    descriptorBits_ = TextToInt64(BinaryToDecimalText(descriptor_));
    applyScalingRules();
    stateColour_ = validColour();

    DataTypeDefinition definition;
    definition.defaultValue = defaultText_;
    definition.minimum = minimumText_;
    definition.maximum = maximumText_;
    definition.divisor = divisor_;
    definition.multiplier = multiplier_;
    definition.base = base_;
    definition.offset = offset_;
    definition.precision = precision_;
    if (code) {
        dataType_ = CreateDeviceNetDataType(*code, definition);
    }
    if (!dataType_) {
        throw CorvixError(QStringLiteral("Unsupported parameter data type in EDS-file"));
    }
    keepEnumStringsIfTheyFit();
}

TDevParameterClass::~TDevParameterClass() = default;

void TDevParameterClass::applyScalingRules()
{
    const auto one = QStringLiteral("1");
    const auto zero = QStringLiteral("0");
    if (descriptorBits_ & kScalingDefined) {
        for (QString* factor : {&multiplier_, &divisor_, &base_}) {
            if (factor->isEmpty() || *factor == zero) {
                *factor = one;
            }
        }
        if (offset_.isEmpty()) {
            offset_ = zero;
        }
        if (precision_.isEmpty() || !(descriptorBits_ & kPrecisionDefined)) {
            precision_ = zero;
        }
    } else {
        multiplier_ = divisor_ = base_ = one;
        offset_ = precision_ = zero;
    }
}

void TDevParameterClass::readValueTextPairs(const QByteArrayList& enumFields)
{
    valueKeyed_ = true;
    if (enumFields.size() % 2 != 0) {
        throw CorvixError(QStringLiteral("Enum%1 is not a list of value, text pairs").arg(number_));
    }
    for (qsizetype i = 0; i < enumFields.size(); i += 2) {
        const QString value = DecodeWindows1252(enumFields[i]);
        const auto number = TryTextToInt64(value);
        if (!number) {
            throw CorvixError(
                QStringLiteral("Enum%1 value \"%2\" is no integer").arg(number_).arg(value));
        }
        enumValues_ << *number;
        enumStrings_ << DecodeWindows1252(enumFields[i + 1]);
    }
}

void TDevParameterClass::keepEnumStringsIfTheyFit()
{
    if (enumStrings_.isEmpty()) {
        completeHelpText();
        return;
    }
    const auto minimum = TryTextToInt64(dataType_->Minimum());
    const auto maximum = TryTextToInt64(dataType_->Maximum());
    const bool integers = minimum && maximum && isInteger(dataType_->DefaultValue());
    if (valueKeyed_ && integers) {
        keepPairsWithinLimits(*minimum, *maximum);
        completeHelpText();
        return;
    }
    if (integers && *minimum + enumStrings_.size() == *maximum + 1) {
        for (qsizetype i = 0; i < enumStrings_.size(); ++i) {
            enumValues_ << *minimum + i;
        }
        completeHelpText();
        return;
    }
    // The strings do not name every value: show the number instead.
    enumStrings_.clear();
    enumValues_.clear();
}

void TDevParameterClass::keepPairsWithinLimits(int64_t minimum, int64_t maximum)
{
    // A bit string's entries name its bits: there is no value to choose from them.
    const auto* cardinal = dynamic_cast<const TDevCardinalDataTypes*>(dataType_.get());
    const bool bits = cardinal && cardinal->Layout().display == CardinalLayout::Display::Bits;
    QStringList strings;
    QList<int64_t> values;
    for (qsizetype i = 0; i < enumValues_.size() && !bits; ++i) {
        // A value the parameter cannot take is no choice to offer.
        if (enumValues_[i] >= minimum && enumValues_[i] <= maximum) {
            strings << enumStrings_[i];
            values << enumValues_[i];
        }
    }
    enumStrings_ = strings;
    enumValues_ = values;
}

void TDevParameterClass::completeHelpText()
{
    const bool isBool = dynamic_cast<const TDevBOOL_C1*>(dataType_.get()) != nullptr;
    if (enumStrings_.isEmpty() && !isBool && !IsReadOnly() && helpText_.isEmpty()) {
        helpText_ = QStringLiteral("No EDS based help implemented for this parameter");
    }
    helpText_ = QStringLiteral("Default") + QStringLiteral(": ") +
                displayOf(dataType_->DefaultValue()) + u'\r' + QStringLiteral("Range: ") +
                displayOf(dataType_->Minimum()) + QStringLiteral(" ... ") +
                displayOf(dataType_->Maximum()) + u'\r' + u'\r' + helpText_;
}

bool TDevParameterClass::IsReadOnly() const
{
    return descriptorBits_ & kReadOnly;
}

bool TDevParameterClass::IsExcluded() const
{
    return descriptorBits_ & kNotKept;
}

StateColour TDevParameterClass::validColour() const
{
    return IsReadOnly() ? StateColour::Purple : StateColour::Navy;
}

QString TDevParameterClass::displayOf(const QString& raw) const
{
    return withoutBinaryPrefix(dataType_->GetValue(raw));
}

QString TDevParameterClass::displayValue(bool& faulty) const
{
    const QString& value = dataType_->Value();
    const auto number = TryTextToInt64(value);
    const qsizetype index = number ? enumValues_.indexOf(*number) : -1;
    if (index >= 0) {
        return enumStrings_[index];
    }
    // Strings for Minimum, Minimum + 1, ... name every value within the limits: past the last
    // there is nothing to show, below Minimum the value is wrong.
    if (!enumStrings_.isEmpty() && !valueKeyed_) {
        const auto minimum = TryTextToInt64(dataType_->Minimum());
        if (number && minimum && *number >= *minimum) {
            return {};
        }
        faulty = true;
        return dataType_->Minimum();
    }
    // A value loaded unchecked from a file may be no number at all; show it as it is.
    try {
        return displayOf(value);
    } catch (const CorvixError&) {
        faulty = true;
        return value;
    }
}

QString TDevParameterClass::GetDisplayValue()
{
    bool faulty = false;
    const QString text = displayValue(faulty);
    if (faulty) {
        stateColour_ = StateColour::Red;
    }
    return text;
}

QString TDevParameterClass::GetDisplayValueWithUnits()
{
    return GetDisplayValue() + u' ' + units_;
}

QString TDevParameterClass::DisplayTextWithUnits() const
{
    bool faulty = false;
    const QString text = displayValue(faulty);
    return units_.isEmpty() ? text : text + u' ' + units_;
}

bool TDevParameterClass::isString() const
{
    return dynamic_cast<const TDevStringDataTypesTypes*>(dataType_.get()) != nullptr;
}

QString TDevParameterClass::userTextForType(const QString& text) const
{
    // Numbers may be typed with either separator; the characters of a string stay as typed.
    return isString() ? text : ToLocaleDecimalSeparator(text);
}

QString TDevParameterClass::SetFromUserText(const QString& text)
{
    if (!enumStrings_.isEmpty()) {
        const qsizetype index = indexIgnoringCase(enumStrings_, text);
        if (isInteger(dataType_->Value()) && index >= 0) {
            dataType_->SetValue(QString::number(enumValues_[index]));
            saved_ = false;
            synchronized_ = false;
            changedNotWritten_ = true;
        }
        return GetDisplayValue();
    }
    const QString before = dataType_->Value();
    dataType_->Validate(userTextForType(text));
    // An entry outside the limits leaves the old value: nothing changed, nothing to write.
    if (dataType_->Value() != before) {
        saved_ = false;
        synchronized_ = false;
        changedNotWritten_ = true;
    }
    return GetDisplayValueWithUnits();
}

bool TDevParameterClass::TakesUserText(const QString& text)
{
    if (!enumStrings_.isEmpty() || text.isEmpty()) {
        return true;
    }
    // The data type keeps its old value for a text outside the limits, and a text it takes
    // gives the same value whatever the old one was: tried from both limits, a taken text ends
    // at one value, a refused one stays at two.
    const QString typed = userTextForType(text);
    // The value is put back however this ends, also when the text is no number at all.
    const auto putBack =
        qScopeGuard([this, before = dataType_->Value()] { dataType_->SetValue(before); });
    dataType_->SetValue(dataType_->Minimum());
    dataType_->Validate(typed);
    const QString fromMinimum = dataType_->Value();
    dataType_->SetValue(dataType_->Maximum());
    dataType_->Validate(typed);
    return dataType_->Value() == fromMinimum;
}

QString TDevParameterClass::AllowedText() const
{
    // A string's limits are its length, which has no units of the parameter.
    const bool lengths = isString();
    const QString low = lengths ? dataType_->Minimum() : displayOf(dataType_->Minimum());
    const QString high = lengths ? dataType_->Maximum() : displayOf(dataType_->Maximum());
    const QString units = lengths ? QStringLiteral("characters") : units_;
    return (QStringLiteral("Allowed: ") + low + QStringLiteral(" .. ") + high + u' ' + units)
        .trimmed();
}

QString TDevParameterClass::SetFromNetworkBytes(const QByteArray& bytes)
{
    dataType_->ConvertFromNetWorkFormatToValue(bytes);
    return GetDisplayValueWithUnits();
}

}  // namespace corvix
