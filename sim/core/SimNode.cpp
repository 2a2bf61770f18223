/*
 * Answers explicit requests for one simulated node. handle() picks a handler by class ID: the
 * Identity and DeviceNet handlers here, the parameter and group handlers when the node has
 * parameters, the scanner handlers when it has scanner objects, and otherwise an object one of its
 * parameters links to. Classes the node lacks get PathDestinationUnknown. A Set of the MAC ID only
 * records requestedMacId, so the reply still comes from the old address and the network moves the
 * node afterwards. browseRecord() packs the same identity fields into a fixed layout.
 */
#include "core/SimNode.h"

namespace corvix::sim {

namespace {

// An attribute outside 1..7 yields an empty array. GetAttributesAll concatenates attributes 1 to
// 7, so its reply holds the fields in attribute order.
QByteArray IdentityAttribute(const SimIdentity& id, int attribute)
{
    QByteArray out;
    switch (attribute) {
        case 1:
            AppendUint16(out, id.vendorId);
            break;
        case 2:
            AppendUint16(out, id.deviceType);
            break;
        case 3:
            AppendUint16(out, id.productCode);
            break;
        case 4:
            out.append(static_cast<char>(id.majorRevision));
            out.append(static_cast<char>(id.minorRevision));
            break;
        case 5:
            AppendUint16(out, id.status);
            break;
        case 6:
            AppendUint32(out, id.serialNumber);
            break;
        case 7:
            AppendShortString(out, id.productName);
            break;
        default:
            break;
    }
    return out;
}

// The GetAttributesAll loop and every identity range check use this bound, so a new attribute
// needs both this value and a case above.
constexpr int LastIdentityAttribute = 7;
// Upper bounds for a Set. A larger value gets InvalidAttributeValue and changes nothing. The data
// rate codes 0..2 are the ones SimNode's dataRate lists.
constexpr int MaxMacId = 63;
constexpr int MaxDataRate = 2;

}  // namespace

CipReply SimNode::handle(const CipRequest& request)
{
    switch (request.classId) {
        case 0x01:
            return handleIdentity(request);
        case 0x03:
            return handleDeviceNet(request);
        case 0x0F:
        case 0x10:
            // An empty parameter class means the node has neither Parameter nor group objects, so
            // both classes answer as absent instead of reaching the handlers.
            if (parameters.parameters.isEmpty())
                return CipReply::error(cip::PathDestinationUnknown);
            return request.classId == 0x0F ? HandleParameterRequest(parameters, request)
                                           : HandleGroupRequest(parameters, request);
        case 0x90:
        case 0x91:
        case 0x8F:
            // The scanner classes exist only on nodes that carry scanner objects. The handler gets
            // the node's own MAC ID along with the request.
            if (!scanner) return CipReply::error(cip::PathDestinationUnknown);
            return HandleScannerRequest(*scanner, macId, request);
        default:
            // Objects the node has only as far as its parameters link to them.
            if (SimParameter* linked = parameters.findLinked(request))
                return HandleLinkedRequest(*linked, request);
            return CipReply::error(cip::PathDestinationUnknown);
    }
}

CipReply SimNode::handleIdentity(const CipRequest& request) const
{
    // Only instance 1 exists. The class level (instance 0) has no services here, so it gets
    // ServiceNotSupported; any other instance gets ObjectDoesNotExist.
    if (request.instance != 1)
        return CipReply::error(request.instance == 0 ? cip::ServiceNotSupported
                                                     : cip::ObjectDoesNotExist);
    // A missing attribute becomes 0, which falls outside every range check below.
    const int attribute = request.attribute.value_or(0);
    switch (request.service) {
        case cip::GetAttributesAll: {
            QByteArray all;
            for (int a = 1; a <= LastIdentityAttribute; ++a)
                all.append(IdentityAttribute(identity, a));
            return CipReply::success(request, all);
        }
        case cip::GetAttributeSingle:
            if (attribute < 1 || attribute > LastIdentityAttribute)
                return CipReply::error(cip::AttributeNotSupported);
            return CipReply::success(request, IdentityAttribute(identity, attribute));
        case cip::SetAttributeSingle:
            // Every existing attribute is read-only. For example, a Set of attribute 3 gives
            // AttributeNotSettable, while a Set of attribute 9 gives AttributeNotSupported.
            return attribute >= 1 && attribute <= LastIdentityAttribute
                       ? CipReply::error(cip::AttributeNotSettable)
                       : CipReply::error(cip::AttributeNotSupported);
        // Reset is acknowledged without touching any state.
        case cip::Reset:
            return CipReply::success(request);
        default:
            return CipReply::error(cip::ServiceNotSupported);
    }
}

CipReply SimNode::handleDeviceNet(const CipRequest& request)
{
    // At the class level only Save is accepted, and it changes nothing.
    if (request.instance == 0) {
        if (request.service == cip::Save) return CipReply::success(request);
        return CipReply::error(cip::ServiceNotSupported);
    }
    if (request.instance != 1) return CipReply::error(cip::ObjectDoesNotExist);
    const int attribute = request.attribute.value_or(0);
    // Attribute 0x0A is refused like an unknown attribute unless quickConnectSupported is set, so
    // it fails for Get and Set alike.
    if (attribute != 1 && attribute != 2 && (attribute != 0x0A || !quickConnectSupported))
        return CipReply::error(cip::AttributeNotSupported);
    // The current value is read before the service check so that Get can reply with it as a single
    // byte.
    const std::uint8_t current = attribute == 1 ? macId : attribute == 2 ? dataRate : quickConnect;
    if (request.service == cip::GetAttributeSingle)
        return CipReply::success(request, QByteArray(1, static_cast<char>(current)));
    if (request.service != cip::SetAttributeSingle)
        return CipReply::error(cip::ServiceNotSupported);
    // A Set must carry exactly one byte of data.
    if (request.data.isEmpty()) return CipReply::error(cip::NotEnoughData);
    if (request.data.size() > 1) return CipReply::error(cip::TooMuchData);
    const auto value = static_cast<std::uint8_t>(request.data[0]);
    // Setting MAC ID 64 exceeds 63 and is rejected here. Setting data rate 2 (500 kbit/s) passes.
    // Quick Connect accepts only 0 or 1.
    const int limit = attribute == 1 ? MaxMacId : attribute == 2 ? MaxDataRate : 1;
    if (value > limit) return CipReply::error(cip::InvalidAttributeValue);
    // macId keeps its old value here. SimNetwork::request() reads requestedMacId after this reply,
    // clears it, and moves the node unless another node holds the new address.
    if (attribute == 1)
        requestedMacId = value;
    else if (attribute == 2)
        dataRate = value;  // takes effect at the node's next power-up on a real bus
    else
        quickConnect = value == 1;
    return CipReply::success(request);
}

// The record is 1 + 2 + 2 + 2 + 1 + 1 + 4 = 13 bytes: the MAC ID, vendor, device type, product
// code, both revisions, then the serial number.
QByteArray SimNode::browseRecord() const
{
    QByteArray record(1, static_cast<char>(macId));
    AppendUint16(record, identity.vendorId);
    AppendUint16(record, identity.deviceType);
    AppendUint16(record, identity.productCode);
    record.append(static_cast<char>(identity.majorRevision));
    record.append(static_cast<char>(identity.minorRevision));
    AppendUint32(record, identity.serialNumber);
    return record;
}

}  // namespace corvix::sim
