// `corvix report`: the network report as a PDF file, read back with pdftotext as a user reads
// the printed pages.
#include "cli/CliRun.h"
#include "device/DeviceFixtures.h"
#include "network/DeviceNetWork.h"
#include "network/FileLines.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

using corvix::test::CliRun;
using corvix::test::RunCorvix;

namespace {

// Fixture that builds a library of one generated EDS file. It also builds a network file holding
// that device, made in-process with the library's classes instead of the command line.
class ReportCli : public ::testing::Test {
protected:
    // A network "plant.net" with one device of 200 parameters at MAC ID 5.
    void SetUp() override
    {
        QDir(folder.path()).mkpath(QStringLiteral("lib/eds"));
        // Minimal EDS text. Entries for parameters 1 to 200 from the shared fixture helper are
        // appended, and the whole is normalised like a stored library file.
        QByteArray eds =
            "[Device] VendCode = 1313; ProdType = 7; ProdCode = 1200; MajRev = 1;\n"
            "ProdName = \"Long Device\";\n[ParamClass] MaxInst = 200; Descriptor = 0x00;\n"
            "[Params]\n";
        for (int n = 1; n <= 200; ++n) {
            eds += corvix::test::ParamEntry(n);
        }
        QFile file(folder.filePath(QStringLiteral("lib/eds/1313_7_1200_1.eds")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(corvix::NormaliseEdsText(eds));
        file.close();
        // The network reads the device's EDS data from the library, so the file must be written
        // first. A null result from AddDevice fails the setup.
        corvix::TDeviceNetWork network(library());
        ASSERT_NE(network.AddDevice(5, 1313, 7, 1200, 1, {}), nullptr);
        net = folder.filePath(QStringLiteral("plant.net"));
        // Saved to disk, so the command under test reads it as it would read a user's file.
        corvix::WriteLinesToFile(net, network.SaveToLines());
    }

    QString library() const { return folder.filePath(QStringLiteral("lib")); }

    QTemporaryDir folder;
    QString net;
};

// The text of each page of a PDF file, as pdftotext lays it out.
QStringList PdfPages(const QString& pdf)
{
    // With "-" pdftotext writes to standard output. "-layout" keeps the columns, so a parameter's
    // name and value stay on one line. Pages are then split at the form feeds between them.
    QProcess process;
    process.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(process.waitForFinished(30000));
    QStringList pages = QString::fromUtf8(process.readAllStandardOutput()).split(u'\f');
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) {
        pages.removeLast();  // after the last page's form feed
    }
    return pages;
}

// Keeps only lines that hold text, trimmed, so indexes count from the first printed line of a
// page.
QStringList NonBlankLines(const QString& page)
{
    QStringList lines;
    for (const QString& line : page.split(u'\n')) {
        if (!line.trimmed().isEmpty()) {
            lines.append(line.trimmed());
        }
    }
    return lines;
}

// Checks the page count, a title line at the top of each page and the page number as its last
// line. The table header must come after the node line and a "Parameters" heading on page 1. On
// later pages it comes right after a "continued" line.
TEST_F(ReportCli, TwoHundredParametersRunOverFourPagesWithoutADisplay)
{
    // Skips rather than fails when the tool is absent.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
        GTEST_SKIP() << "pdftotext is missing: install poppler-utils (scripts/bootstrap does)";
    }
    // No display and no platform chosen: the command finds its fonts all the same.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Without these variables the program has no display server and no chosen platform.
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        environment.remove(QString::fromLatin1(name));
    }
    const QString pdf = folder.filePath(QStringLiteral("plant.pdf"));
    const CliRun run = RunCorvix({"report", net, "-o", pdf, "--library", library()}, environment);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The command prints the output path and its page count.
    EXPECT_EQ(run.out.trimmed(), pdf + QStringLiteral(": 4 pages"));

    const QStringList pages = PdfPages(pdf);
    ASSERT_EQ(pages.size(), 4);
    // The date after "Date:" changes from run to run, so only its presence is checked.
    const QRegularExpression title(QStringLiteral("^Name: plant\\.net +Date:\\S.*$"));
    const QRegularExpression tableHeader(QStringLiteral("^Parameter Name +Parameter Value$"));
    for (int n = 0; n < pages.size(); ++n) {
        SCOPED_TRACE("page " + std::to_string(n + 1));
        const QStringList lines = NonBlankLines(pages[n]);
        ASSERT_GE(lines.size(), 4);
        EXPECT_TRUE(title.match(lines.first()).hasMatch()) << lines.first().toStdString();
        EXPECT_EQ(lines.last(), QString::number(n + 1));
        // indexOf with a pattern gives the first matching line, or -1 when none matches. Requiring
        // more than 0 also demands a line above the header.
        const int header = int(lines.indexOf(tableHeader));
        ASSERT_GT(header, 0) << pages[n].toStdString();
        if (n == 0) {
            EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Node: 5"))) << lines[1].toStdString();
            EXPECT_TRUE(lines[1].contains(QStringLiteral("Product Name :Long Device")));
            EXPECT_EQ(lines[header - 1], QStringLiteral("Parameters"));
        } else {
            EXPECT_EQ(lines[1], QStringLiteral("Node: 5 continued.."));
            EXPECT_EQ(header, 2);
        }
    }
    // With the title, node line, heading and table header above it, the fifth line of page 1 must
    // be the first parameter, name and value.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^1: P1 +1$"))
                    .match(NonBlankLines(pages[0])[4])
                    .hasMatch());
    // The last parameter is on the fourth page.
    EXPECT_TRUE(pages[3].contains(QRegularExpression(QStringLiteral("\\n *200: P200 +1 *\\n"))));
}

// Every case must fail with its exit code and a message, and must not leave its output file
// behind. In this table 2 marks wrong usage and 1 a run that could not finish.
TEST_F(ReportCli, FailsWithAReasonAndLeavesNoFile)
{
    QFile broken(folder.filePath(QStringLiteral("broken.net")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("no network here\r\n");
    broken.close();
    const QString pdf = folder.filePath(QStringLiteral("out.pdf"));
    const QString noFolder = folder.filePath(QStringLiteral("missing/out.pdf"));
    const struct {
        const char* name;
        QStringList arguments;
        int exitCode;
        const char* error;
        QString file;  // must not be there afterwards
    } cases[] = {
        {"no network file", {"report", folder.filePath("none.net"), "-o", pdf}, 1, "", pdf},
        {"a damaged network file", {"report", broken.fileName(), "-o", pdf}, 1, "", pdf},
        {"an output folder that does not exist",
         {"report", net, "-o", noFolder},
         1,
         "Cannot write",
         noFolder},
        {"no output given", {"report", net}, 2, "Use: report", {}},
        {"two network files", {"report", net, net, "-o", pdf}, 2, "Use: report", pdf},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // "--library" is appended to every case, so each failure comes from the case's own
        // arguments.
        const CliRun run = RunCorvix(c.arguments + QStringList{"--library", library()});
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
        EXPECT_FALSE(run.err.trimmed().isEmpty());
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.error))) << run.err.toStdString();
        // The case without -o has no file to look for.
        if (!c.file.isEmpty()) {
            EXPECT_FALSE(QFile::exists(c.file));
        }
    }
}

}  // namespace
