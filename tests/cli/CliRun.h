/*
 * Starts the built corvix binary with the given arguments and environment, waits up to 30 seconds,
 * and returns the exit code, stdout both as UTF-8 text and as raw bytes, and stderr as text.
 */
#pragma once

// Runs the built corvix as a user does and keeps what it printed.
#include <QProcess>
#include <QStringList>

namespace corvix::test {

struct CliRun {
    int exitCode;
    QString out;
    QString err;
    QByteArray outBytes;
};

inline CliRun RunCorvix(const QStringList& arguments, const QProcessEnvironment& environment =
                                                          QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(CORVIX_BIN_DIR "/corvix"), arguments);
    // On a timeout the process is killed, and exit code -1 comes back with a message in err.
    if (!process.waitForFinished(30000)) {
        process.kill();
        return {-1, {}, QStringLiteral("corvix did not finish"), {}};
    }
    // Stdout is read once and kept in both forms, because the JSON checks parse the raw bytes.
    const QByteArray out = process.readAllStandardOutput();
    return {process.exitCode(), QString::fromUtf8(out),
            QString::fromUtf8(process.readAllStandardError()), out};
}

}  // namespace corvix::test
