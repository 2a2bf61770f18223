/*
 * Turns user-given connection sizes into an [IO_Info] section: a mask of the connection types in
 * use, one info line per type naming the input and output entries it uses, then those entries.
 * Info lines and entries number inputs and outputs in the same order (strobe, poll, change of
 * state, cyclic) and skip sizes of 0, so their numbers agree.
 */
#include "library/EdsIoLines.h"

namespace corvix {

namespace {

QString maskText(uint8_t mask)
{
    return QStringLiteral("0x") + QStringLiteral("%1").arg(mask, 2, 16, QLatin1Char('0')).toUpper();
}

// The number of the entry a connection refers to: 0 for a size of 0, otherwise the next free
// entry number.
QString reference(int size, int& counter)
{
    if (size <= 0) {
        return QStringLiteral("0");
    }
    return QString::number(counter++);
}

QString entryLine(const QString& name, int size)
{
    // The name is repeated as the quoted text: Input1 of 4 bytes gives Input1=4,0,0,"Input1",,,"";
    // .
    return QStringLiteral("%1=%2,0,0,\"%1\",,,\"\";").arg(name).arg(size);
}

}  // namespace

uint8_t EdsIoTypeMask(const EdsIoSizes& s)
{
    uint8_t mask = 0;
    if (s.strobeInput > 0) {
        mask |= 0x02;
    }
    if (s.pollInput > 0 || s.pollOutput > 0) {
        mask |= 0x01;
    }
    if (s.cosInput > 0 || s.cosOutput > 0) {
        mask |= 0x04;
    }
    if (s.cyclicInput > 0 || s.cyclicOutput > 0) {
        mask |= 0x08;
    }
    return mask;
}

QStringList BuildEdsIoLines(const EdsIoSizes& s)
{
    const uint8_t mask = EdsIoTypeMask(s);
    if (mask == 0) {
        return {};
    }
    const QString m = maskText(mask);
    QStringList lines{QStringLiteral("[IO_Info]"), QStringLiteral("Default = ") + m + u';'};
    // The next free input and output entry numbers.
    int in = 1;
    int out = 1;
    if (s.strobeInput > 0) {
        lines.append(QStringLiteral("StrobeInfo = %1,%2,0;").arg(m).arg(in++));
    }
    // With only polled sizes of 4 in and 0 out, this gives PollInfo = 0x01,1,0; and a single
    // Input1 entry.
    if (mask & 0x01) {
        const QString input = reference(s.pollInput, in);
        lines.append(
            QStringLiteral("PollInfo = %1,%2,%3;").arg(m, input, reference(s.pollOutput, out)));
    }
    if (mask & 0x04) {
        const QString input = reference(s.cosInput, in);
        lines.append(
            QStringLiteral("COSInfo = %1,%2,%3;").arg(m, input, reference(s.cosOutput, out)));
    }
    // The cyclic connection takes the next numbers without counting them: its entries are the
    // last ones.
    if (mask & 0x08) {
        lines.append(QStringLiteral("CyclicInfo = %1,%2,%3;")
                         .arg(m, s.cyclicInput > 0 ? QString::number(in) : QStringLiteral("0"),
                              s.cyclicOutput > 0 ? QString::number(out) : QStringLiteral("0")));
    }
    int number = 1;
    for (const int size : {s.strobeInput, s.pollInput, s.cosInput, s.cyclicInput}) {
        if (size > 0) {
            lines.append(entryLine(QStringLiteral("Input%1").arg(number++), size));
        }
    }
    number = 1;
    for (const int size : {s.pollOutput, s.cosOutput, s.cyclicOutput}) {
        if (size > 0) {
            lines.append(entryLine(QStringLiteral("Output%1").arg(number++), size));
        }
    }
    return lines;
}

}  // namespace corvix
