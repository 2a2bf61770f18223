/*
 * Checks the help pages in the source tree. Every page name the program's windows open must exist
 * in the help folder, and every plain href in any .htm page there must name an existing file in
 * that same folder.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace {

// Built from the source-tree path given at compile time, so the tests read the help pages that sit
// beside the sources.
const QDir HelpFolder(QStringLiteral(CORVIX_SOURCE_DIR "/help"));

// The pages the program's windows open by name.
TEST(HelpPagesTest, EveryTopicTheProgramOpensExists)
{
    const char* topics[] = {"welcometopic.htm",
                            "editindeviceproperties.htm",
                            "addingslavestoascnnerssca.htm",
                            "scanlisttableiomapping.htm",
                            "adr.htm",
                            "advanced.htm",
                            "scanlistdiagnostics.htm",
                            "quickconnect.htm",
                            "scanlisttableslaveioconf.htm",
                            "scanlistcheck.htm"};
    for (const char* topic : topics) {
        EXPECT_TRUE(HelpFolder.exists(QString::fromLatin1(topic))) << topic;
    }
}

TEST(HelpPagesTest, LinksBetweenPagesResolve)
{
    // The capture excludes quotes, '#' and ':'. Links with an anchor or a scheme therefore never
    // match, and only plain relative file names are checked.
    const QRegularExpression link(QStringLiteral("href=\"([^\"#:]+)\""));
    for (const QString& page : HelpFolder.entryList({QStringLiteral("*.htm")})) {
        QFile file(HelpFolder.filePath(page));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        for (const QRegularExpressionMatch& match : link.globalMatch(text)) {
            EXPECT_TRUE(HelpFolder.exists(match.captured(1)))
                << qPrintable(page) << " -> " << qPrintable(match.captured(1));
        }
    }
}

}  // namespace
