/*
 * Turns the numeric statuses in a node's reply into the sentences the Node Commissioning window
 * shows. General status codes are looked up in a fixed table kept here, with one fallback sentence
 * for any code the table lacks. Transfer status codes take the driver contract's own wording and
 * fall back to a line that carries the number. Neither function keeps state, so the window may
 * call them in any order for each reply it reports.
 */
#include "nodesetup/NodeStatusText.h"

#include <CorvixDriverContract.h>

namespace corvix::nodesetup {

// Searches the table row by row and returns the first row whose code matches. The search does not
// depend on the ascending order of the rows, but a duplicate code would hide its later row.
QString NodeGeneralStatusText(std::uint8_t code)
{
    // Function-local static array, built once and shared by every later call; each text is a plain
    // literal, so the rows own nothing that needs freeing.
    static const struct {
        std::uint8_t code;
        const char* text;
    } texts[] = {
        {0x00, "Success Service was successfully performed by the object specified."},
        {0x02,
         "Resource unavailable: Resources needed for the object to perform the requested "
         "service were unavailable"},
        {0x04,
         "Path segment error: The path segment identifier or the segment syntax was not "
         "understood by the processing node. Path processing shall stop when a path "
         "segment error is encountered."},
        {0x05,
         "Path destination unknown: The path is referencing an object class, instance or "
         "structure element that is not known or is not contained in the processing node. "
         "Path processing shall stop when a path destination unknown error is "
         "encountered."},
        {0x07, "Connection lost: The messaging connection was lost."},
        {0x08,
         "Service not supported: The requested service was not implemented or was not "
         "defined for this Object Class/Instance."},
        {0x09, "Invalid attribute value: Invalid attribute data detected."},
        {0x0A,
         "Attribute list error: An attribute in the Get_Attribute_List or "
         "Set_Attribute_List response has a non-zero status."},
        {0x0B,
         "Already in requested mode/state: The object is already in the mode/state being "
         "requested by the service."},
        {0x0C,
         "Object state conflict: The object cannot perform the requested service in its "
         "current mode/state."},
        {0x0D,
         "Object already exists: The requested instance of object to be created already "
         "exists."},
        {0x0E,
         "Attribute not settable: A request to modify a nonmodifiable attribute was "
         "received."},
        {0x0F, "Privilege violation: A permission/privilege check failed."},
        {0x10,
         "Device state conflict: The device\u2019s current mode/state prohibits the "
         "execution of the requested service."},
        {0x11,
         "Reply data too large: The data to be transmitted in the response buffer is "
         "larger than the allocated response buffer"},
        {0x13,
         "Not enough data: The service did not supply enough data to perform the "
         "specified operation."},
        {0x14,
         "Attribute not supported: The attribute specified in the request is not "
         "supported."},
        {0x15, "Too much data: The service supplied more data than was expected."},
        {0x16, "Object does not exist: The object specified does not exist in the device."},
        {0x18,
         "No stored attribute data: The attribute data of this object was not saved prior "
         "to the requested service."},
        {0x19,
         "Store operation failure: The attribute data of this object was not saved due to "
         "a failure during the attempt."},
        {0x1C,
         "Missing attribute list entry data: The service did not supply an attribute in a "
         "list of attributes that was needed by the service to perform the requested "
         "behaviour."},
        {0x1D,
         "Invalid attribute value list: The service is returning the list of attributes "
         "supplied with status information for those attributes that were invalid."},
        {0x1F, "Vendor specific error: A vendor specific error has been encountered."},
        // CIP's own wording of this status, word for word as the program's status texts give it.
        {0x20,
         "Invalid parameter: A parameter associated with the request was invalid. This "
         "code is used when a parameter does not meet the requirements of this "
         "specification and/or the requirements defined in an Application Object "
         "Specification."},
        {0x27,
         "Unexpected attribute in list: An attempt was made to set an attribute that is "
         "not able to be set at this time."},
        {0x28,
         "Invalid Member ID: The Member ID specified in the request does not exist in the "
         "specified Class/Instance/Attribute."},
        {0x29, "Member not settable: A request to modify a non-modifiable member was received."},
        {0x2A, "Group 2 only server general failure."},
    };
    // fromUtf8 is needed rather than fromLatin1 because the 0x10 text holds a typographic
    // apostrophe outside ASCII.
    for (const auto& row : texts)
        if (row.code == code) return QString::fromUtf8(row.text);
    // Reached for every code not in the table, for example 0x01, 0x03 or 0x06, which fall in gaps
    // between listed codes. Unlike the transfer-status fallback, this sentence does not carry the
    // number.
    return QStringLiteral("Unknown failure.");
}

QString NodeTransferStatusText(std::uint32_t code)
{
    // The contract's text is taken whenever the call returns a non-null pointer, and is read as
    // Latin-1.
    if (const char* text = CorvixTransferStatusText(code)) return QString::fromLatin1(text);
    // A null pointer from the contract falls through to here, so the technician still sees the
    // code: a code of 42 becomes "Transfer status 42".
    return QStringLiteral("Transfer status %1").arg(code);
}

}  // namespace corvix::nodesetup
