#include "eds/EdsDeviceClasses.h"

#include <QRegularExpression>

#include <algorithm>

namespace corvix {

QByteArrayList EdsDeviceClasses(const QByteArray& normalised)
{
    QByteArrayList classes;
    const QByteArray section = QByteArrayLiteral("[DeviceClassification]");
    const qsizetype start = normalised.toLower().indexOf(section.toLower());
    if (start < 0) {
        return classes;
    }
    static const QRegularExpression entry(QStringLiteral("^Class\\d+=([^;.]*)"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QList<QByteArray> lines = normalised.mid(start + section.size()).split('\n');
    for (const QByteArray& raw : lines) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith('[')) {
            break;  // the next section
        }
        const QRegularExpressionMatch match = entry.match(QString::fromLatin1(line));
        if (match.hasMatch()) {
            classes.append(match.captured(1).toLatin1());
        }
    }
    return classes;
}

bool DescribesNoDeviceNetDevice(const QByteArray& normalised)
{
    const QByteArrayList classes = EdsDeviceClasses(normalised);
    return !classes.isEmpty() &&
           std::none_of(classes.begin(), classes.end(), [](const QByteArray& name) {
               return name.compare("DeviceNet", Qt::CaseInsensitive) == 0;
           });
}

}  // namespace corvix
