#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace corvix::sim {

// Values of the CIP elementary data types as a device holds them and sends them in explicit
// messages: integers and bit strings little-endian in two's complement, REAL and LREAL as IEEE
// 754 single and double, DATE as days since 1972-01-01, TIME_OF_DAY as milliseconds since
// midnight, DATE_AND_TIME as both (milliseconds first). Texts travel as their character count
// and the characters: SHORT_STRING with a one-byte count, STRING with a two-byte count,
// STRING2 with a two-byte count and two bytes (UCS-2) per character, STRINGN with the character
// size and the count in front, two bytes each.
//
// A data type is named by its CIP code (0xC1 BOOL .. 0xDB TIME) or by the older DeviceNet EDS
// number (1 WORD .. 25 DWORD); EDS files use both.

// What an EDS text stands for: a value (the default, or an initial value the simulator is
// given), or the parameter's lower or upper limit. A text type's limits are its shortest and
// longest length in characters, one byte each.
enum class EdsRole { Value, Minimum, Maximum };

// The bytes a device holds for text, read as EDS files write values: integers in decimal or as
// "0x" bit patterns, floating-point numbers with a decimal point, texts as they are. An empty
// value is zero (an empty text for a text type); an empty limit is the data type's own limit
// (for a text 0 and 255 characters). dataSize is the parameter's data size, which must be the
// data type's size for all but texts. Raises ConversionError for an unknown data type, a text
// that is no value of the type, a value beyond the type's range or a text too long for its
// count.
QByteArray EncodeEdsText(std::uint8_t dataType, int dataSize, EdsRole role, const QString& text);

// Whether values of the data type are texts.
bool IsCipText(std::uint8_t dataType);

// How received value bytes (Set_Attribute_Single) fit the data type: a text must hold exactly
// the characters its count announces, any other value exactly dataSize bytes.
enum class WireFit { Fits, TooShort, TooLong };
WireFit CheckWireSize(std::uint8_t dataType, int dataSize, const QByteArray& bytes);

// The character count a text value announces; 0 when the bytes end before it.
qsizetype TextLength(std::uint8_t dataType, const QByteArray& bytes);

// Whether a number lies within minimum and maximum (bounds included; an empty bound is no bound),
// compared as the data type: signed, unsigned or floating point. Bytes of a data type the codec
// does not know compare as unsigned numbers; texts are not compared.
bool WithinLimits(std::uint8_t dataType, const QByteArray& value, const QByteArray& minimum,
                  const QByteArray& maximum);

// The number value bytes of a data type that is no text hold, as decimal text, for messages.
QString NumberText(std::uint8_t dataType, const QByteArray& value);

}  // namespace corvix::sim
