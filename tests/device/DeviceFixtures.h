#pragma once

#include "device/DeviceNetDevice.h"
#include "eds/EdsNormaliser.h"

#include <QByteArray>

#include <memory>

namespace corvix::test {

// A "ParamN=" entry with the twelve fields every parameter needs: a USINT 0..10, default 1.
inline QByteArray ParamEntry(int number, const char* descriptor = "0x0000",
                             const char* dataType = "0xC6")
{
    return "Param" + QByteArray::number(number) + " = 0,,," + descriptor + "," + dataType +
           ",1,\"P" + QByteArray::number(number) + "\",\"\",\"\",0,10,1;\n";
}

// Parameter 8 of the VAT APC valve's EDS file, as written there: an enumeration in the
// value, text form whose values start neither at 0 nor at the minimum.
inline QByteArray VatDataTypeParameter()
{
    return "[ParamClass] MaxInst = 99; [Params]\n"
           "        Param8 =\n"
           "                0,                      $ reserved, shall equal 0\n"
           "                6,\"20 31 24 01 30 03\",  $ Link Path Size, Link Path\n"
           "                0x0002,                 $ Descriptor: + enumerated string\n"
           "                0xC6,                   $ Data Type: USINT\n"
           "                1,                      $ Data Size in bytes\n"
           "                \"Data Type\",            $ name\n"
           "                \"\",                     $ units\n"
           "                \"Data Type for pressure and position values\", $ help string\n"
           "                195,202,195,            $ min, max, default data values\n"
           "                ,,,,                    $ mult, div, base, offset scaling\n"
           "                ,,,,                    $ mult, div, base, offset links\n"
           "                ;                       $ decimal places\n"
           "        Enum8 =\n"
           "                0xC3,\"INT\",\n"
           "                0xCA,\"REAL\";\n";
}

// A device built from raw EDS text as it would be written by hand: normalised first.
inline std::unique_ptr<TDeviceNetDevice> DeviceFromRaw(const QByteArray& raw, int macId = 5)
{
    return TDeviceNetDevice::CreateFromEds(nullptr, QStringLiteral("test.eds"),
                                           NormaliseEdsText(raw), macId);
}

}  // namespace corvix::test
