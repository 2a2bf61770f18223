#pragma once

// The simulated nodes that tests put behind a driver, built in one place, so that a test names
// only what its node has beyond the identity every node answers with. Included by the binaries
// that link the simulator's core.
#include "core/EdsNode.h"
#include "core/EdsSource.h"
#include "core/SimNode.h"

#include <QByteArray>
#include <QJsonObject>
#include <QLatin1String>
#include <QString>

#include <cstdint>

namespace corvix::test {

// A node with the Identity object only: an AC drive (device type 2) at revision 2.3. Its serial
// number differs from MAC ID to MAC ID and has four different bytes, so a browse record that
// mixes nodes up or turns the bytes round shows.
inline sim::SimNode IdentityNode(std::uint8_t macId, std::uint16_t vendor = 1,
                                 std::uint16_t productCode = 0x11)
{
    sim::SimNode node;
    node.macId = macId;
    const std::uint32_t serialNumber = 0x12345678u + macId;
    node.identity = {vendor, 0x0002, productCode, 2, 3, 0, serialNumber, QStringLiteral("N")};
    return node;
}

// `value` in `size` bytes, least significant first, as the network carries numbers.
inline QByteArray LittleEndian(std::uint16_t value, int size)
{
    QByteArray bytes(size, 0);
    for (int i = 0; i < size; ++i) {
        bytes[i] = char(value >> (8 * i));
    }
    return bytes;
}

// Parameter `instance`, named "P<instance>": an unsigned number of one byte (USINT) or two
// (UINT) that holds `value` and takes 0..maximum.
inline sim::SimParameter UnsignedParameter(std::uint16_t instance, std::uint16_t value,
                                           std::uint16_t maximum, int size = 1)
{
    sim::SimParameter parameter;
    parameter.instance = instance;
    parameter.name = QStringLiteral("P%1").arg(instance);
    parameter.dataType = size == 1 ? 0xC6 : 0xC7;
    parameter.dataSize = std::uint8_t(size);
    parameter.value = LittleEndian(value, size);
    parameter.minimum = LittleEndian(0, size);
    parameter.maximum = LittleEndian(maximum, size);
    return parameter;
}

// An identity node with one UINT parameter, "Speed" at 10 and without limits: something to read
// and write through a driver.
inline sim::SimNode SpeedNode(std::uint8_t macId, std::uint16_t vendor, std::uint16_t productCode)
{
    sim::SimNode node = IdentityNode(macId, vendor, productCode);
    sim::SimParameter speed;
    speed.instance = 1;
    speed.name = QStringLiteral("Speed");
    speed.dataType = 0xC7;
    speed.dataSize = 2;
    speed.value = LittleEndian(10, 2);
    node.parameters.parameters = {speed};
    return node;
}

// A node that answers as the shipped example file data/eds/<edsFile> describes.
inline sim::SimNode NodeFromExampleEds(const char* edsFile, std::uint8_t macId)
{
    sim::SimNode node;
    node.macId = macId;
    sim::FillNodeFromEds(
        node,
        sim::ReadEdsSource(QStringLiteral(CORVIX_SOURCE_DIR "/data/eds/") + QLatin1String(edsFile)),
        {}, QLatin1String(edsFile));
    return node;
}

}  // namespace corvix::test
