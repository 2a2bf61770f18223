/*
 * Turns the class/instance editor's field texts into one request for the driver, and a reply into
 * the text the editor shows. ComposeClassInstanceRequest checks the data text first, then each
 * number field through FieldValue, and returns the first refusal message it meets. It builds a
 * request only when every checked field passes. ClassInstanceReplyText stands alone and needs the
 * service of the request being answered.
 */
#include "device/ClassInstanceRequest.h"

#include "base/Conversions.h"
#include "base/StatusText.h"
#include "device/ClassInstanceFields.h"
#include "device/ClassInstanceHexText.h"
#include "link/RequestPathText.h"

#include <CorvixDriverContract.h>

#include <optional>

namespace corvix {

namespace {

// A field's value when it is a number within 0..maximum; otherwise the message for the user.
std::variant<int64_t, QString> FieldValue(const QString& text, const QString& what, int64_t maximum)
{
    const std::optional<int64_t> value = ReadNumberField(text);
    if (!value) {
        return QStringLiteral(
                   "The %1 \"%2\" is not a number: write it in decimal or in "
                   "hexadecimal after \"0x\".")
            .arg(what, text);
    }
    // The range is checked after the number is read. For example, with maximum 0xFF the text
    // "0x100" reads as 256, which is above 255, so it is refused.
    if (*value < 0 || *value > maximum) {
        return QStringLiteral("The %1 number must be between 0 and %2 (0x%3).")
            .arg(what)
            .arg(maximum)
            .arg(QString::number(maximum, 16).toUpper());
    }
    return *value;
}

}  // namespace

std::variant<ClassInstanceRequest, QString> ComposeClassInstanceRequest(
    const ClassInstanceFields& fields)
{
    if (!IsHexDataText(fields.data)) {
        return QStringLiteral("Tx-data format not correct");
    }
    struct Field {
        const QString& text;
        const char* what;
        int64_t maximum;
    };
    const Field checked[] = {
        {fields.service, "service", 0xFF},
        {fields.classId, "class", 0xFFFF},
        {fields.instance, "instance", 0xFFFF},
        {fields.attribute, "attribute", 0xFF},
    };
    // The attribute is checked only when it is sent, so an unusable attribute text never refuses a
    // request without one; values[3] then stays 0 and is not used.
    const int count = fields.sendAttribute ? 4 : 3;
    int64_t values[4] = {};
    for (int i = 0; i < count; ++i) {
        const auto value =
            FieldValue(checked[i].text, QLatin1String(checked[i].what), checked[i].maximum);
        if (const QString* refusal = std::get_if<QString>(&value)) {
            return *refusal;
        }
        values[i] = std::get<int64_t>(value);
    }
    // These narrowing casts lose no bits, because each value already passed its maximum check:
    // 0xFFFF for class and instance, 0xFF for service and attribute.
    RequestPath path{uint16_t(values[1]), uint16_t(values[2]), std::nullopt};
    if (fields.sendAttribute) {
        path.attribute = uint8_t(values[3]);
    }
    // Without an attribute the path text ends in a blank; drivers accept it, and it is the
    // text this editor has always handed them.
    const QString pathText =
        BuildPathText(path) + (path.attribute ? QString() : QStringLiteral(" "));
    return ClassInstanceRequest{uint8_t(values[0]), pathText, HexTextToBytes(fields.data)};
}

QString ClassInstanceReplyText(uint8_t requestService, uint8_t replyService, const QByteArray& data)
{
    // Success is a reply service equal to the request's service with the reply flag set; any other
    // reply service gives the status text instead.
    if (replyService == (requestService | CORVIX_SERVICE_REPLY_FLAG)) {
        QString text;
        for (const char byte : data) {
            // Each byte becomes two upper-case hex digits and a blank, so 0x0A gives "0A ".
            text += QStringLiteral("%1 ").arg(uint8_t(byte), 2, 16, QLatin1Char('0')).toUpper();
        }
        return text;
    }
    return ReplyStatusText(data);
}

}  // namespace corvix
