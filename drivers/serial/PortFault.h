#pragma once

#include <QSerialPort>
#include <QString>

namespace corvix::serial {

// The step of opening the adapter port that failed.
enum class PortStep { Open, BitRate, DataBits, Parity, StopBits, FlowControl, Write };

struct PortFailure {
    PortStep step = PortStep::Open;
    int systemError = 0;  // errno of the failing call
    QSerialPort::SerialPortError kind = QSerialPort::NoError;
    QString errorText;           // the port's own words, for errors named nowhere below
    bool parityDropped = false;  // the port read back without parity after odd parity was set
};

// One line for the technician who has to mend it: the port and what failed on it, in words that
// point at the remedy ("Port /dev/ttyUSB0: busy, another program holds it").
QString PortFaultText(const QString& port, const PortFailure& failure);

}  // namespace corvix::serial
