/*
 * Turns a failed step of opening, configuring or writing the adapter port into one line of text.
 * The checks run from the most specific cause to the least: parity lost on read-back, then a
 * missing device or a permission problem on open, then a device that is not a serial port.
 * Anything else falls back to a message that carries the port's own error text, prefixed according
 * to the step.
 */
#include "PortFault.h"

#include <cerrno>

namespace corvix::serial {

namespace {

QString SettingName(PortStep step)
{
    // Each configuring step names the value the driver sets. Open and Write give an empty name,
    // which What never reaches for those steps.
    switch (step) {
        case PortStep::BitRate:
            return QStringLiteral("38400 bit/s");
        case PortStep::DataBits:
            return QStringLiteral("8 data bits");
        case PortStep::Parity:
            return QStringLiteral("odd parity");
        case PortStep::StopBits:
            return QStringLiteral("1 stop bit");
        case PortStep::FlowControl:
            return QStringLiteral("flow control");
        case PortStep::Open:
        case PortStep::Write:
            break;
    }
    return {};
}

QString What(const PortFailure& failure)
{
    const int code = failure.systemError;
    if (failure.parityDropped)
        return QStringLiteral("odd parity was not kept (read back without parity)");
    if (failure.step == PortStep::Open) {
        if (failure.kind == QSerialPort::DeviceNotFoundError)
            return QStringLiteral("not found (no such device)");
        if (failure.kind == QSerialPort::PermissionError) {
            // Only these two errno values mean missing rights; any other errno with a permission
            // error is reported as the port being held.
            if (code == EACCES || code == EPERM)
                return QStringLiteral(
                    "no permission to open it (is the user in the dialout group?)");
            // Another program opened it exclusively (EBUSY) or holds its lock file; a held lock
            // leaves errno at whatever the check of the lock file last met.
            return QStringLiteral("busy, another program holds it");
        }
    }
    // This check applies to every step, not just Open, so a device that rejects any serial setting
    // is reported as not a serial port.
    if (code == ENOTTY) return QStringLiteral("not a serial port");
    if (failure.step == PortStep::Open)
        return QStringLiteral("could not open it: ") + failure.errorText;
    if (failure.step == PortStep::Write)
        return QStringLiteral("could not write: ") + failure.errorText;
    return QStringLiteral("could not set %1: %2").arg(SettingName(failure.step), failure.errorText);
}

}  // namespace

QString PortFaultText(const QString& port, const PortFailure& failure)
{
    return QStringLiteral("Port %1: %2").arg(port, What(failure));
}

}  // namespace corvix::serial
