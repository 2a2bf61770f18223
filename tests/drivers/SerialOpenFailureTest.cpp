// A port the serial driver cannot open: the user's message names the port and what failed on it,
// and LastFaultText gives the host the same line.
#include "HandMadeAdapter.h"
#include "SerialDriverHost.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSerialPort>
#include <QTemporaryDir>

#include <unistd.h>

using namespace corvix;
using corvix::test::FindDriverMessage;
using corvix::test::HandMadeAdapter;
using corvix::test::SerialDriverLibrary;
using corvix::test::SerialHost;

namespace {

// The driver's message must open with exactly this line, with the fault on the second line.
const QString FirstLine = QStringLiteral("Could not open the serial inteface for the driver");

class SerialOpenFailureTest : public ::testing::Test {
protected:
    // Each test starts with the library loaded, the LastFaultText export found, a temporary
    // directory, and no leftover driver message. That way FindDriverMessage sees only boxes this
    // test caused.
    void SetUp() override
    {
        ASSERT_TRUE(driver.library.isLoaded());
        ASSERT_NE(lastFaultText, nullptr);
        ASSERT_TRUE(dir.isValid());
        DeleteDriverMessages();
    }
    void TearDown() override { DeleteDriverMessages(); }
    // Deletes boxes one at a time until FindDriverMessage finds none.
    static void DeleteDriverMessages()
    {
        while (QMessageBox* box = FindDriverMessage()) delete box;
    }
    // Goes online on `port` and returns the second line of the driver's message, or "" when it
    // showed none; the session's LastFaultText must be that line.
    std::string openAndReadFault(const QByteArray& port)
    {
        // ",63,2" sets MAC 63 and rate index 2. A non-zero handle is required even for a failing
        // port, so its fault text can still be read.
        const CorvixDriverHandle handle = driver.open(port + ",63,2", host.status.address());
        EXPECT_NE(handle, 0u) << port.constData();
        QString fault;
        if (QMessageBox* box = FindDriverMessage()) {
            // A message must be exactly two lines. lines.value(1) yields "" if a second line is
            // missing, which the size check then reports.
            const QStringList lines = box->text().split(u'\n');
            EXPECT_EQ(lines.size(), 2) << box->text().toStdString();
            EXPECT_EQ(lines.first(), FirstLine);
            fault = lines.value(1);
            delete box;
        }
        // With no message, fault stays empty and LastFaultText must return "" as well; the
        // driver's bytes are read as local 8-bit text.
        EXPECT_EQ(QString::fromLocal8Bit(lastFaultText(handle)), fault) << port.constData();
        driver.close(handle);
        return fault.toStdString();
    }
    // Creates an empty regular file in the temporary directory and returns its path in local 8-bit
    // form, for use as a port path.
    QByteArray file(const char* name)
    {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile made(path);
        EXPECT_TRUE(made.open(QIODevice::WriteOnly));
        return path.toLocal8Bit();
    }

    SerialDriverLibrary driver;
    CorvixLastFaultTextFn lastFaultText =
        driver.library.function<CorvixLastFaultTextFn>(CORVIX_EXPORT_LAST_FAULT_TEXT);
    SerialHost host;
    QTemporaryDir dir;
};

TEST_F(SerialOpenFailureTest, TheMessageNamesThePortAndWhatFailed)
{
    HandMadeAdapter fine;
    HandMadeAdapter halfSetParity;
    halfSetParity.leaveOddParityHalfSet();
    HandMadeAdapter held;
    QSerialPort otherProgram(QString::fromLocal8Bit(held.path()));
    // This handle stays open for the whole loop, so the driver finds that port held.
    ASSERT_TRUE(otherProgram.open(QIODevice::ReadWrite));

    // This path is never created, so it does not exist when opened.
    const QByteArray missing = dir.filePath(QStringLiteral("ttyGone")).toLocal8Bit();
    const QByteArray plain = file("plain-file");
    const struct {
        const char* name;
        QByteArray port;
        QString fault;
    } cases[] = {
        {"a port that opens", fine.path(), {}},
        {"missing", missing, QStringLiteral("Port %1: not found (no such device)")},
        {"a regular file", plain, QStringLiteral("Port %1: not a serial port")},
        {"a device that is no terminal", "/dev/null", QStringLiteral("Port %1: not a serial port")},
        {"parity refused", halfSetParity.path(),
         QStringLiteral("Port %1: odd parity was not kept (read back without parity)")},
        {"held by another program", held.path(),
         QStringLiteral("Port %1: busy, another program holds it")},
    };
    for (const auto& c : cases) {
        // %1 becomes the port path. An empty fault means the port opens and neither a message nor
        // fault text is expected.
        const QString expected =
            c.fault.isEmpty() ? QString() : c.fault.arg(QString::fromLocal8Bit(c.port));
        EXPECT_EQ(openAndReadFault(c.port), expected.toStdString()) << c.name;
    }
    // 0xBAD was never returned by open.
    EXPECT_STREQ(lastFaultText(0xBAD), "") << "an unknown handle";
}

TEST_F(SerialOpenFailureTest, NoPermissionPointsAtTheDialoutGroup)
{
    // Root bypasses file permissions, so the open would not fail.
    if (::geteuid() == 0) GTEST_SKIP() << "root opens any file";
    const QByteArray locked = file("locked-port");
    // An empty permission set allows nobody to read or write the file.
    ASSERT_TRUE(QFile::setPermissions(QString::fromLocal8Bit(locked), {}));
    EXPECT_EQ(openAndReadFault(locked),
              QStringLiteral("Port %1: no permission to open it (is the user in the dialout "
                             "group?)")
                  .arg(QString::fromLocal8Bit(locked))
                  .toStdString());
}

}  // namespace
