/*
 * Drives a device through a fixed sequence of single requests and turns each reply into EDS text
 * lines. step_ names the next request: 1 to 4 and 7 read Identity attributes, 15 the Parameter
 * class attributes, 16 each parameter instance (data size, then all attributes), 19 its
 * enumeration strings, 17 the group count and 18 each group's attributes. Ticked sends the request
 * for step_ and clears it, and replied matches the reply by its number. The handler for the sent
 * step then writes lines, sets the next step_ and reports progress, or ends the run. instance_ and
 * item_ keep the position within the parameter, enumeration and group loops between replies.
 */
#include "library/EdsGenerator.h"

#include "base/Windows1252.h"
#include "library/EdsParameterEntry.h"
#include "library/TDeviceNetLib.h"
#include "link/RequestPathText.h"
#include "platform/ByteReader.h"

#include <CorvixDriverContract.h>

#include <QHash>

namespace corvix {

namespace {

using platform::ByteReader;

// Class codes of the Identity, Parameter and Parameter Group objects, and the service that asks a
// parameter instance for one of its enumeration strings.
constexpr uint16_t IdentityClass = 0x01;
constexpr uint16_t ParameterClass = 0x0F;
constexpr uint16_t GroupClass = 0x10;
constexpr uint8_t GetEnumString = 0x4B;
// Enumeration strings and group members are addressed by a one-byte index.
constexpr uint16_t LastByteIndex = 255;

const QString ReadErrorLine = QStringLiteral("Error geting data from device!");

QString identityError(const char* what)
{
    return QStringLiteral("Unknown error during reading of %1 from the device").arg(what);
}

// Four upper-case hex digits behind a lower-case prefix: 42 gives 0x002A, because toUpper runs
// only on the digits.
QString fourDigits(uint16_t value)
{
    return QStringLiteral("0x") +
           QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0')).toUpper();
}

}  // namespace

// One request: the path to read and its service, Get Attribute Single unless a step names another.
struct TEdsGenerator::Request {
    RequestPath path;
    uint8_t service = CORVIX_SERVICE_GET_ATTRIBUTE_SINGLE;
};

TEdsGenerator::TEdsGenerator(RequestChannel* channel, int macId, QStringList ioLines,
                             const TDeviceNetLib& library, StepClock& clock, QObject* parent)
    : StepMachine(clock, parent),
      channel_(channel),
      macId_(macId),
      ioLines_(std::move(ioLines)),
      library_(library)
{
}

TEdsGenerator::~TEdsGenerator() = default;

// A call while a run is going is ignored; otherwise the collected text and counters start afresh,
// and step_ 1 makes the next tick send the vendor id read.
void TEdsGenerator::Begin(const QDateTime& now)
{
    if (Running()) {
        return;
    }
    lines_.clear();
    createdAt_ = now;
    instance_ = 0;
    item_ = 0;
    sizeRead_ = false;
    entry_.clear();
    enumStrings_.clear();
    Start();
    step_ = 1;
    progress();
}

// Each stored line is encoded as Windows-1252 and followed by CR LF, so a non-empty result always
// ends with a line break.
QByteArray TEdsGenerator::EdsText() const
{
    QByteArray text;
    for (const QString& line : lines_) {
        text += EncodeWindows1252(line) + "\r\n";
    }
    return text;
}

// Builds the request from the current instance_, item_ and sizeRead_. replied calls it again for
// the sent step, and gets the same request only because these stay unchanged until the reply is
// handled.
TEdsGenerator::Request TEdsGenerator::requestFor(uint16_t step)
{
    switch (step) {
        case 1:
        case 2:
        case 3:
        case 4:
        case 7:
            // Identity steps read the attribute of the same number, so attributes 5 and 6 are
            // never asked for.
            return {{IdentityClass, 1, uint8_t(step)}};
        case 15: {
            static constexpr uint8_t classAttributes[] = {2, 8, 9};
            // instance_ counts the class replies 0, 1, 2, giving attributes 2, 8 and 9, which are
            // written as MaxInst, Descriptor and CfgAssembly.
            return {{ParameterClass, 0, classAttributes[instance_ % 3]}};
        }
        case 16:
            if (!sizeRead_) {
                return {{ParameterClass, instance_, 6}};
            }
            return {{ParameterClass, instance_, std::nullopt}, CORVIX_SERVICE_GET_ATTRIBUTES_ALL};
        case 19:
            // item_ is the enumeration string index, cut to one byte in the path.
            return {{ParameterClass, instance_, uint8_t(item_)}, GetEnumString};
        case 17:
            // The number of groups is the class's highest instance (class attribute 2); the
            // member count of group 1 would cut the list short or run past its end.
            return {{GroupClass, 0, 2}};
        default:
            // Step 18: attribute 1 of a group is its name, 2 its member count, 3 onward its
            // members.
            return {{GroupClass, instance_, uint8_t(item_)}};
    }
}

void TEdsGenerator::Ticked()
{
    if (step_ != 0) {
        send();
    }
}

void TEdsGenerator::send()
{
    // Clearing step_ keeps later ticks from sending again. Each request gets a new number, so a
    // reply to an earlier request or an earlier run is recognised and ignored.
    sentStep_ = step_;
    step_ = 0;
    const Request request = requestFor(sentStep_);
    const int number = ++sentNumber_;
    awaited_ = number;
    // The driver may let events run until it takes the request: this run may be stopped, or
    // this object gone, when Send returns.
    const QPointer<TEdsGenerator> alive(this);
    RequestHandle sent =
        channel_ ? channel_->Send(
                       {1, macId_, BuildPathText(request.path).toLatin1(), request.service, {}},
                       [this, number](const ChannelReply& reply) { replied(number, reply); })
                 : RequestHandle();
    // A reply that arrived during Send has already cleared awaited_ and been handled. An ended run
    // has cleared it too, so in either case nothing more is done here.
    if (!alive || awaited_ != number || !Running()) {
        return;
    }
    if (!sent.Pending()) {
        // Refused before it left: the link has told the user why.
        awaited_ = 0;
        end(false);
        return;
    }
    // The handle is kept while the reply is awaited, and if no reply comes within ReplyTimeLimitMs
    // the run ends through TimedOut.
    pending_ = std::move(sent);
    Await(ReplyTimeLimitMs);
}

void TEdsGenerator::replied(int number, const ChannelReply& reply)
{
    if (number != awaited_ || !Running()) {
        return;
    }
    awaited_ = 0;
    EndWait();
    pending_ = RequestHandle();
    // A reply is good only when the transfer succeeded and it carries the reply form of the
    // service sent. Each handler decides whether a bad reply ends the run or, as with enumeration
    // strings, only ends a list.
    const uint8_t expected = requestFor(sentStep_).service | CORVIX_SERVICE_REPLY_FLAG;
    handle(sentStep_, reply.transferStatus == CORVIX_TRANSFER_SUCCESS && reply.service == expected,
           reply.data);
}

void TEdsGenerator::handle(uint16_t step, bool good, const QByteArray& data)
{
    switch (step) {
        case 15:
            parameterClassReply(good, data);
            return;
        case 16:
            parameterReply(good, data);
            return;
        case 19:
            enumReply(good, data);
            return;
        case 17:
        case 18:
            groupReply(step, good, data);
            return;
        default:
            if (!identityReply(step, good, data)) {
                static const QHash<uint16_t, const char*> what = {
                    {1, "vendor id"}, {2, "vendor id"},   {3, "product code"},
                    {4, "revision"},  {7, "productname"},
                };
                // A failed identity read ends the run uncompleted, with an error line in the text
                // and a message naming the attribute.
                fail(ReadErrorLine, identityError(what.value(step)), false);
            }
    }
}

// Lines are built first and written only once the reader reports no failure; a bad reply or a
// missing field returns false and writes nothing.
bool TEdsGenerator::identityReply(uint16_t step, bool good, const QByteArray& data)
{
    if (!good) {
        return false;
    }
    ByteReader reader(data);
    QStringList lines;
    uint16_t next = 0;
    switch (step) {
        case 1: {
            const uint16_t vendor = reader.u16();
            const QDate date = createdAt_.date();
            const QTime time = createdAt_.time();
            // Month, day and year without leading zeros; the same text serves for the creation and
            // the modification entries.
            const QString dateText =
                QStringLiteral("%1 - %2 - %3;").arg(date.month()).arg(date.day()).arg(date.year());
            const QString timeText = QStringLiteral("%1 : %2 : %3;")
                                         .arg(time.hour())
                                         .arg(time.minute())
                                         .arg(time.second());
            lines = {
                QStringLiteral("[ File ]"),
                QStringLiteral("DescText = \"Device generated EDS-f\u00EDle\";"),
                QStringLiteral("CreateDate = ") + dateText,
                QStringLiteral("CreateTime = ") + timeText,
                QStringLiteral("ModDate = ") + dateText,
                QStringLiteral("ModTime = ") + timeText,
                QStringLiteral("Revision = 1.1;"),
                QString(),
                QStringLiteral("[Device]"),
                QStringLiteral("VendCode = %1;").arg(vendor),
                QStringLiteral("VendName = \"%1\";")
                    .arg(library_.VendorName(vendor).value_or(QStringLiteral("Non ODVA members")))};
            next = 2;
            break;
        }
        case 2: {
            const uint16_t type = reader.u16();
            lines = {QStringLiteral("ProdType = %1;").arg(type),
                     QStringLiteral("ProdTypeStr= \"%1\";").arg(library_.DeviceProfileName(type))};
            next = 3;
            break;
        }
        case 3:
            lines = {QStringLiteral("ProdCode = %1;").arg(reader.u16())};
            next = 4;
            break;
        case 4: {
            const uint8_t major = reader.u8();
            const uint8_t minor = reader.u8();
            lines = {QStringLiteral("MajRev = %1;").arg(major),
                     QStringLiteral("MinRev = %1;").arg(minor)};
            next = 7;
            break;
        }
        default: {
            const QString name = DecodeWindows1252(reader.bytes(reader.u8()));
            lines = {QStringLiteral("ProdName = \"%1\";").arg(name)};
            // The given [IO_Info] section follows the product name after a blank line.
            if (!ioLines_.isEmpty()) {
                lines.append(QString());
                lines.append(ioLines_);
            }
            instance_ = 0;
            next = 15;
        }
    }
    if (reader.failed()) {
        return false;
    }
    write(lines);
    step_ = next;
    progress();
    return true;
}

// A missing Parameter object or a short reply ends the run completed, and the file then ends after
// the identity.
void TEdsGenerator::parameterClassReply(bool good, const QByteArray& data)
{
    ByteReader reader(data);
    const uint16_t value = reader.u16();
    if (!good || reader.failed()) {
        fail(QStringLiteral("$ No parameter object available"), {}, true);
        return;
    }
    // The value is read before instance_ advances; instance_ picks both the line written here and,
    // through requestFor, the next attribute.
    switch (instance_++) {
        case 0:
            maxInstance_ = value;
            write({QString(), QStringLiteral("[ParamClass]"),
                   QStringLiteral("MaxInst = %1;").arg(value)});
            step_ = 15;
            return;
        case 1:
            write({QStringLiteral("Descriptor = %1;").arg(fourDigits(value))});
            step_ = 15;
            return;
        default:
            write({QStringLiteral("CfgAssembly = %1;").arg(fourDigits(value)), QString(),
                   QStringLiteral("[Params]")});
            instance_ = 1;
            sizeRead_ = false;
            // With MaxInst 0 there are no parameters: beginEnums then goes straight on to the
            // groups.
            if (instance_ > maxInstance_) {
                beginEnums();
                return;
            }
            step_ = 16;
            progress();
    }
}

void TEdsGenerator::parameterReply(bool good, const QByteArray& data)
{
    const auto parametersFailed = [this] {
        fail(ReadErrorLine,
             QStringLiteral("Unknown error during reading of parameters, probably old or "
                            "incompatible version of parameter object!"),
             false);
    };
    if (!good || data.isEmpty()) {
        parametersFailed();
        return;
    }
    // Each instance takes two replies. The first byte of the data-size reply fixes valueSize_,
    // which BuildParameterEntry needs to find where the value ends in the full reply.
    if (!sizeRead_) {
        valueSize_ = uint8_t(data[0]);
        sizeRead_ = true;
        step_ = 16;
        return;
    }
    const ParameterEntry entry = BuildParameterEntry(instance_, valueSize_, data);
    if (entry.status == ParameterEntryStatus::Malformed) {
        parametersFailed();
        return;
    }
    // A type no reader knows leaves a gap in the numbering: readers skip missing numbers.
    write(entry.lines);
    sizeRead_ = false;
    // instance_ == 0 catches the wrap after instance 65535, which a maxInstance_ of 65535 would
    // otherwise never stop.
    if (++instance_ > maxInstance_ || instance_ == 0) {
        beginEnums();
        return;
    }
    step_ = 16;
    progress();
}

void TEdsGenerator::beginEnums()
{
    instance_ = 1;
    item_ = 0;
    enumStrings_.clear();
    write({QString(), QStringLiteral("[Enums]")});
    step_ = instance_ > maxInstance_ ? 17 : 19;
    progress();
}

void TEdsGenerator::enumReply(bool good, const QByteArray& data)
{
    ByteReader reader(data);
    const QByteArray text = reader.bytes(reader.u8());
    if (good && !reader.failed()) {
        enumStrings_.append(DecodeWindows1252(text));
        // The index is one byte: string 255 is the last one that can be asked for.
        if (++item_ <= LastByteIndex) {
            step_ = 19;
            return;
        }
    }
    // The first index the device has no string for ends the list of this parameter.
    if (!enumStrings_.isEmpty()) {
        // One entry whose string lines end in a comma, the last in a semicolon: three strings give
        // the Param line, then two lines ending ", and one ending "; . A parameter without strings
        // writes nothing.
        QStringList lines{QStringLiteral("Param%1 = ").arg(instance_)};
        for (qsizetype i = 0; i < enumStrings_.size(); ++i) {
            const QString string = EdsFieldText(enumStrings_[i]);
            lines.append(
                QStringLiteral("\t\"") + string +
                (i + 1 < enumStrings_.size() ? QStringLiteral("\",") : QStringLiteral("\";")));
        }
        write(lines);
        enumStrings_.clear();
    }
    item_ = 0;
    // Same wrap guard as for parameters; past the last instance the groups are read.
    if (++instance_ > maxInstance_ || instance_ == 0) {
        step_ = 17;
    } else {
        step_ = 19;
    }
    progress();
}

void TEdsGenerator::groupReply(uint16_t step, bool good, const QByteArray& data)
{
    ByteReader reader(data);
    // A bad reply at any group step ends the run completed, so the text read until then is a
    // finished file.
    if (!good) {
        fail(QStringLiteral("$ No parameter group object available"), {}, true);
        return;
    }
    if (step == 17) {
        groupCount_ = reader.u16();
        if (reader.failed()) {
            fail(QStringLiteral("$ No parameter group object available"), {}, true);
            return;
        }
        write({QString(), QStringLiteral("[Groups]")});
        instance_ = 1;
        item_ = 1;
        if (groupCount_ == 0) {
            end(true);
            return;
        }
        step_ = 18;
        progress();
        return;
    }
    if (item_ == 1) {
        const QString name = EdsFieldText(DecodeWindows1252(reader.bytes(reader.u8())));
        entry_ = QStringLiteral("Group%1 = \"%2\", ").arg(instance_).arg(name);
    } else if (item_ == 2) {
        const uint16_t count = reader.u16();
        entry_ += QString::number(count);
        // Members occupy attributes 3 to count + 2: a count of 3 gives 5, so the group is written
        // after attribute 5 has been read. A count of 0 writes the group right after the count.
        lastMemberAttribute_ = uint16_t(count + 2);
    } else {
        entry_ += QStringLiteral(", ") + QString::number(reader.u16());
    }
    if (reader.failed()) {
        fail(QStringLiteral("$ No parameter group object available"), {}, true);
        return;
    }
    // Member attributes are addressed by an 8-bit number: a longer list ends at 255.
    if (item_ >= 2 && (item_ >= lastMemberAttribute_ || item_ == LastByteIndex)) {
        write({entry_ + u';'});
        entry_.clear();
        item_ = 1;
        // After the last group the run completes; the wrap guard works as for parameters.
        if (++instance_ > groupCount_ || instance_ == 0) {
            end(true);
            return;
        }
        progress();
    } else {
        ++item_;
    }
    // Also reached after moving to the next group, so the next tick reads that group's name.
    step_ = 18;
}

// Every line added to the file passes here, so linesAdded reports each line that Lines() gains.
void TEdsGenerator::write(const QStringList& lines)
{
    lines_.append(lines);
    Q_EMIT linesAdded(lines);
}

// The line is written before the message goes out. A receiver of message may destroy this object,
// so end runs only when it still exists.
void TEdsGenerator::fail(const QString& line, const QString& text, bool completed)
{
    write({line});
    const QPointer<TEdsGenerator> alive(this);
    if (!text.isEmpty()) {
        Q_EMIT message(text);
    }
    if (alive) {
        end(completed);
    }
}

// With awaited_ and step_ cleared, late replies and further ticks do nothing; Finish is given the
// outcome.
void TEdsGenerator::end(bool completed)
{
    step_ = 0;
    awaited_ = 0;
    pending_ = RequestHandle();
    Finish(completed);
}

// The text follows step_, so this is called after the next step is set; all identity steps share
// one text.
void TEdsGenerator::progress()
{
    QString text;
    switch (step_) {
        case 15:
            text = QStringLiteral("Reading the parameter class");
            break;
        case 16:
            text = QStringLiteral("Reading parameter %1 of %2").arg(instance_).arg(maxInstance_);
            break;
        case 19:
            text = QStringLiteral("Reading the enumeration strings of parameter %1 of %2")
                       .arg(instance_)
                       .arg(maxInstance_);
            break;
        case 17:
            text = QStringLiteral("Reading the parameter groups");
            break;
        case 18:
            text = QStringLiteral("Reading group %1 of %2").arg(instance_).arg(groupCount_);
            break;
        default:
            text = QStringLiteral("Reading the identity");
    }
    Q_EMIT progressChanged(text);
}

// The marker line shows in the saved text where reading stopped. The noReply receiver may delete
// this object, hence the check before ending.
void TEdsGenerator::TimedOut()
{
    write({QStringLiteral("$ The device stopped answering here")});
    const QPointer<TEdsGenerator> alive(this);
    Q_EMIT noReply(QStringLiteral("The device at MAC ID %1 did not answer within %2 seconds; "
                                  "generation stopped. What was read so far can still be saved "
                                  "and installed.")
                       .arg(macId_)
                       .arg(ReplyTimeLimitMs / 1000.0));
    if (alive) {
        end(false);
    }
}

void TEdsGenerator::StopRequested()
{
    if (Running()) {
        end(false);
    }
}

}  // namespace corvix
