#pragma once

// corvix-sim with the demo network run as its own program, as scripts start it.
#include <QProcess>
#include <QStringList>

namespace corvix::test {

class SimulatorProcess {
public:
    // frontEnd: "--serial" (a simulated adapter on a pseudo-terminal) or "--enip", "ADDRESS".
    explicit SimulatorProcess(const QStringList& frontEnd = {QStringLiteral("--serial")})
    {
        process.start(QStringLiteral(CORVIX_BIN_DIR "/corvix-sim"),
                      QStringList{QStringLiteral("--network"),
                                  QStringLiteral(CORVIX_SOURCE_DIR "/data/sim/demo.json")} +
                          frontEnd);
        if (process.waitForReadyRead(10000)) {
            // "serial /dev/pts/N" or "enip 127.0.0.1:PORT"
            endpoint = QString::fromLocal8Bit(process.readLine()).trimmed().section(u' ', 1, 1);
        }
    }
    ~SimulatorProcess()
    {
        process.terminate();
        if (!process.waitForFinished(3000)) {
            process.kill();
            process.waitForFinished(3000);
        }
    }
    // The options of "corvix online" that reach the serial front end.
    QStringList driverOptions() const
    {
        return {QStringLiteral("online"),
                QStringLiteral("--driver"),
                QStringLiteral("SerialAdapterDriver"),
                QStringLiteral("--settings"),
                endpoint + QStringLiteral(",63,2"),
                QStringLiteral("--timeout"),
                QStringLiteral("3000")};
    }

    QProcess process;
    QString endpoint;
};

}  // namespace corvix::test
