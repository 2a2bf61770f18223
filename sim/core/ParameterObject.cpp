/*
 * Serves the CIP Parameter (0x0F) and Parameter Group (0x10) objects of a simulated node from one
 * SimParameterClass. HandleParameterRequest sends instance 0 to the class attributes and looks up
 * any other instance by number for HandleInstance, which builds attributes one at a time through
 * InstanceAttribute and passes value writes through SetValue's size and range checks. A request
 * aimed at another object's attribute reaches a parameter through findLinked, which parses each
 * link path, and HandleLinkedRequest, which turns it into a request for that parameter's attribute
 * 1. Groups are answered read-only from the groups list.
 */
#include "core/ParameterObject.h"

#include "core/CipValueCodec.h"

#include <algorithm>

namespace corvix::sim {

namespace {

// Descriptor bits of the CIP Parameter object.
constexpr std::uint16_t DescriptorEnumStrings = 0x0002;
constexpr std::uint16_t DescriptorReadOnly = 0x0010;

// Cuts or zero-pads bytes to exactly size bytes, so a stored value of the wrong length still goes
// out at the declared width: with size 2, a lone 05 becomes 05 00 and 01 02 03 becomes 01 02.
QByteArray Sized(const QByteArray& bytes, std::uint8_t size)
{
    QByteArray result = bytes.left(size);
    result.append(QByteArray(size - result.size(), '\0'));
    return result;
}

// The attributes of one instance in CIP order; Get_Attributes_All is their concatenation from
// attribute 1 to 21.
QByteArray InstanceAttribute(const SimParameter& p, int attribute)
{
    QByteArray out;
    const bool isText = IsCipText(p.dataType);
    switch (attribute) {
        case 1:
            // Attribute 1, the value: a text goes out as stored, its count included, while a
            // number is forced to dataSize bytes.
            return isText ? p.value : Sized(p.value, p.dataSize);
        case 2:
            return QByteArray(1, static_cast<char>(p.linkPath.size()));
        case 3:
            return p.linkPath;
        case 4:
            AppendUint16(out, ParameterDescriptor(p));
            return out;
        case 5:
            return QByteArray(1, static_cast<char>(p.dataType));
        case 6:
            return QByteArray(1, static_cast<char>(p.dataSize));
        case 7:
            AppendShortString(out, p.name);
            return out;
        case 8:
            AppendShortString(out, p.units);
            return out;
        case 9:
            AppendShortString(out, p.help);
            return out;
        // A text's limits are lengths; its default is a whole text, count first, like its value.
        case 10:
            return isText ? Sized(p.minimum, 1) : Sized(p.minimum, p.dataSize);
        case 11:
            return isText ? Sized(p.maximum, 1) : Sized(p.maximum, p.dataSize);
        case 12:
            return isText ? p.defaultValue : Sized(p.defaultValue, p.dataSize);
        case 13:
            AppendUint16(out, p.multiplier);
            return out;
        case 14:
            AppendUint16(out, p.divisor);
            return out;
        case 15:
            AppendUint16(out, p.base);
            return out;
        case 16:
            // The signed offset goes out as its 16-bit two's-complement pattern, so -1 is sent as
            // the word 0xFFFF.
            AppendUint16(out, static_cast<std::uint16_t>(p.offset));
            return out;
        case 17:
        case 18:
        case 19:
        case 20:
            // Attributes 17 to 20 select links[0] to links[3], in the order multiplier, divisor,
            // base, offset.
            AppendUint16(out, p.links[static_cast<std::size_t>(attribute - 17)]);
            return out;
        case 21:
            return QByteArray(1, static_cast<char>(p.precision));
        default:
            return {};
    }
}

// Upper bound for Get_Attributes_All and for the range checks of single get and set.
constexpr int LastInstanceAttribute = 21;

// Checks in a fixed order: writability, then exact wire size for the data type, then limits. So a
// read-only parameter answers not settable even to malformed data. On success the request's bytes
// are stored exactly as sent.
CipReply SetValue(SimParameter& p, const CipRequest& request)
{
    if (p.readOnly) return CipReply::error(cip::AttributeNotSettable);
    switch (CheckWireSize(p.dataType, p.dataSize, request.data)) {
        case WireFit::TooShort:
            return CipReply::error(cip::NotEnoughData);
        case WireFit::TooLong:
            return CipReply::error(cip::TooMuchData);
        case WireFit::Fits:
            break;
    }
    if (!ValueInRange(p, request.data)) return CipReply::error(cip::InvalidAttributeValue);
    p.value = request.data;
    return CipReply::success(request);
}

CipReply HandleInstance(SimParameter& p, const CipRequest& request)
{
    // A request without an attribute counts as 0: out of range for get and set, and string index 0
    // for GetEnumString when no data comes with it.
    const int attribute = request.attribute.value_or(0);
    switch (request.service) {
        case cip::GetAttributesAll: {
            QByteArray all;
            // Concatenates all 21 attributes in order, so the reply length varies with the texts,
            // the link path and the data size.
            for (int a = 1; a <= LastInstanceAttribute; ++a) all.append(InstanceAttribute(p, a));
            return CipReply::success(request, all);
        }
        case cip::GetAttributeSingle:
            if (attribute < 1 || attribute > LastInstanceAttribute)
                return CipReply::error(cip::AttributeNotSupported);
            return CipReply::success(request, InstanceAttribute(p, attribute));
        case cip::SetAttributeSingle:
            if (attribute < 1 || attribute > LastInstanceAttribute)
                return CipReply::error(cip::AttributeNotSupported);
            // Only the value can be written; other known attributes answer not settable rather
            // than not supported.
            if (attribute != 1) return CipReply::error(cip::AttributeNotSettable);
            return SetValue(p, request);
        case cip::GetEnumString: {
            // The string index travels as request data in CIP; tools also put it in the attribute
            // segment, so both are accepted.
            const int index =
                request.data.isEmpty() ? attribute : static_cast<std::uint8_t>(request.data[0]);
            // Indexes count from 0, so with three strings index 3 and above are refused.
            if (index >= p.enumStrings.size()) return CipReply::error(cip::InvalidParameter);
            QByteArray text;
            AppendShortString(text, p.enumStrings[index]);
            return CipReply::success(request, text);
        }
        case cip::Save:
            return CipReply::success(request);
        default:
            return CipReply::error(cip::ServiceNotSupported);
    }
}

// The highest instance number in use, not the count: instances 1, 2 and 7 report 7, and no
// parameters report 0.
std::uint16_t MaxInstance(const SimParameterClass& params)
{
    std::uint16_t max = 0;
    for (const auto& p : params.parameters) max = std::max(max, p.instance);
    return max;
}

CipReply HandleClass(const SimParameterClass& params, const CipRequest& request)
{
    if (request.service == cip::Save) return CipReply::success(request);
    if (request.service != cip::GetAttributeSingle)
        return CipReply::error(cip::ServiceNotSupported);
    QByteArray out;
    switch (request.attribute.value_or(0)) {
        case 1:
            AppendUint16(out, 1);
            break;  // revision
        case 2:
            AppendUint16(out, MaxInstance(params));
            break;
        case 8:
            AppendUint16(out, params.descriptor);
            break;
        case 9:
            AppendUint16(out, params.configAssembly);
            break;
        default:
            return CipReply::error(cip::AttributeNotSupported);
    }
    return CipReply::success(request, out);
}

}  // namespace

// Linear search by instance number; if two parameters share a number the first wins, and none
// gives nullptr.
const SimParameter* SimParameterClass::find(std::uint16_t instance) const
{
    for (const auto& p : parameters)
        if (p.instance == instance) return &p;
    return nullptr;
}

SimParameter* SimParameterClass::find(std::uint16_t instance)
{
    return const_cast<SimParameter*>(std::as_const(*this).find(instance));
}

std::uint16_t ParameterDescriptor(const SimParameter& parameter)
{
    // Bits of the stored descriptor are kept and the two bits are only ever added, so a stored
    // read-only bit stays set even when readOnly is false.
    std::uint16_t descriptor = parameter.descriptor;
    if (!parameter.enumStrings.isEmpty()) descriptor |= DescriptorEnumStrings;
    if (parameter.readOnly) descriptor |= DescriptorReadOnly;
    return descriptor;
}

bool ValueInRange(const SimParameter& parameter, const QByteArray& value)
{
    if (!IsCipText(parameter.dataType))
        return WithinLimits(parameter.dataType, value, parameter.minimum, parameter.maximum);
    // A maximum length of 0 is how many files say "no limit" for a text.
    const int maximum =
        parameter.maximum.isEmpty() ? 0 : static_cast<std::uint8_t>(parameter.maximum[0]);
    // Only the first byte of maximum is used as a text's length limit; an empty maximum counts as
    // 0, no limit, and the minimum is never consulted for texts.
    return maximum == 0 || TextLength(parameter.dataType, value) <= maximum;
}

namespace {

// A packed DeviceNet path: class, instance and attribute, each as an 8-bit segment or as a
// 16-bit one with its two bytes low first.
std::optional<CipRequest> ParseLinkPath(const QByteArray& path)
{
    CipRequest target;
    qsizetype pos = 0;
    // Accepts eightBit followed by one byte, or eightBit+1 followed by two bytes low first; each
    // form needs all its bytes present and advances pos past them. Example: 21 05 01 yields class
    // 0x0105.
    const auto segment = [&](std::uint8_t eightBit, std::uint16_t& value) {
        if (pos < path.size() && std::uint8_t(path[pos]) == eightBit && pos + 1 < path.size()) {
            value = std::uint8_t(path[pos + 1]);
            pos += 2;
            return true;
        }
        if (pos < path.size() && std::uint8_t(path[pos]) == eightBit + 1 && pos + 2 < path.size()) {
            value = std::uint16_t(std::uint8_t(path[pos + 1]) | std::uint8_t(path[pos + 2]) << 8);
            pos += 3;
            return true;
        }
        return false;
    };
    std::uint16_t attribute = 0;
    // Class, instance and attribute must come in that order with nothing left over, and the
    // attribute must fit a byte: 20 2A 24 01 30 03 names class 0x2A instance 1 attribute 3, while
    // an empty path or a trailing byte gives nothing.
    if (!segment(0x20, target.classId) || !segment(0x24, target.instance) ||
        !segment(0x30, attribute) || pos != path.size() || attribute > 0xFF)
        return std::nullopt;
    target.attribute = std::uint8_t(attribute);
    return target;
}

}  // namespace

// Parses every link path on each call and returns the first parameter whose class, instance and
// attribute all equal the request's; an invalid path never matches, nor does a request without an
// attribute.
SimParameter* SimParameterClass::findLinked(const CipRequest& request)
{
    for (SimParameter& p : parameters) {
        const std::optional<CipRequest> target = ParseLinkPath(p.linkPath);
        if (target && target->classId == request.classId && target->instance == request.instance &&
            target->attribute == request.attribute)
            return &p;
    }
    return nullptr;
}

CipReply HandleLinkedRequest(SimParameter& parameter, const CipRequest& request)
{
    if (request.service != cip::GetAttributeSingle && request.service != cip::SetAttributeSingle)
        return CipReply::error(cip::ServiceNotSupported);
    CipRequest valueRequest = request;
    // Redirected to attribute 1 of this parameter's own instance, so the linked attribute is read
    // and written with the same read-only, size and range checks as the value.
    valueRequest.classId = 0x0F;
    valueRequest.instance = parameter.instance;
    valueRequest.attribute = 1;
    return HandleInstance(parameter, valueRequest);
}

CipReply HandleParameterRequest(SimParameterClass& params, const CipRequest& request)
{
    if (request.instance == 0) return HandleClass(params, request);
    SimParameter* p = params.find(request.instance);
    if (!p) return CipReply::error(cip::ObjectDoesNotExist);
    return HandleInstance(*p, request);
}

CipReply HandleGroupRequest(const SimParameterClass& params, const CipRequest& request)
{
    const int attribute = request.attribute.value_or(0);
    QByteArray out;
    if (request.instance == 0) {
        if (request.service != cip::GetAttributeSingle)
            return CipReply::error(cip::ServiceNotSupported);
        if (attribute == 1)
            AppendUint16(out, 1);
        else if (attribute == 2)
            AppendUint16(out, static_cast<std::uint16_t>(params.groups.size()));
        else
            return CipReply::error(cip::AttributeNotSupported);
        return CipReply::success(request, out);
    }
    // Group instances count from 1, so instance n is groups[n-1]; instance 0 was answered above,
    // and anything past the count does not exist.
    if (request.instance > params.groups.size()) return CipReply::error(cip::ObjectDoesNotExist);
    const SimGroup& group = params.groups[request.instance - 1];
    // Attribute 1 is the name, 2 the member count, then one attribute per member: a group of 4
    // members has attributes 1 to 6, attribute 3 reading members[0].
    const int lastAttribute = 2 + static_cast<int>(group.members.size());
    if (request.service == cip::GetAttributesAll) {
        AppendShortString(out, group.name);
        AppendUint16(out, static_cast<std::uint16_t>(group.members.size()));
        for (auto member : group.members) AppendUint16(out, member);
        return CipReply::success(request, out);
    }
    // Groups cannot be written: known attributes answer not settable, unknown ones not supported.
    if (request.service == cip::SetAttributeSingle)
        return attribute >= 1 && attribute <= lastAttribute
                   ? CipReply::error(cip::AttributeNotSettable)
                   : CipReply::error(cip::AttributeNotSupported);
    if (request.service != cip::GetAttributeSingle)
        return CipReply::error(cip::ServiceNotSupported);
    if (attribute == 1)
        AppendShortString(out, group.name);
    else if (attribute == 2)
        AppendUint16(out, static_cast<std::uint16_t>(group.members.size()));
    else if (attribute > 2 && attribute <= lastAttribute)
        AppendUint16(out, group.members[attribute - 3]);
    else
        return CipReply::error(cip::AttributeNotSupported);
    return CipReply::success(request, out);
}

}  // namespace corvix::sim
