#pragma once

#include <QByteArray>
#include <QStringList>

namespace corvix {

// What became of one parameter instance's Get_Attributes_All reply.
enum class ParameterEntryStatus {
    Written,       // lines holds the "ParamN=" entry
    UnlistedType,  // a data type no EDS reader knows: the instance is left out
    Malformed,     // the reply ends before its last field
};

struct ParameterEntry {
    ParameterEntryStatus status = ParameterEntryStatus::Malformed;
    QStringList lines;
};

// The EDS entry "Param<instance>=" of a Parameter object instance, read from its
// Get_Attributes_All reply (attributes 1 to 21 in order). valueSize is the instance's data size
// (attribute 6): the value and each limit take that many bytes, except for character strings,
// whose value and default carry their own length and whose limits are one-byte lengths.
//
// Every field is read at its full position with a bounds check: a reply that ends early is
// Malformed, whatever its length, rather than read around or past its end. Limits and defaults
// are written as raw values with "." as the decimal separator whatever the locale, so that the
// file reads the same everywhere.
ParameterEntry BuildParameterEntry(int instance, int valueSize, const QByteArray& reply);

// A text a device reported, fit to stand between the double quotes of an EDS field: a double
// quote inside would end the field early, and a '$' would start a comment that swallows the
// closing quote, so they become ' and S.
QString EdsFieldText(QString text);

}  // namespace corvix
