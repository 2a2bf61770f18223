/*
 * Tests the settings helpers. Missing names give the caller's defaults; written strings, booleans
 * and integers read back unchanged; and a non-numeric value read as an integer gives the default.
 * SetUp clears the whole settings store before each test.
 */
#include "base/Registry.h"

#include <gtest/gtest.h>

#include <QSettings>

using namespace corvix;

// The test main points the settings at a private temporary folder, so these never touch the
// user's settings.
class Registry : public ::testing::Test {
protected:
    void SetUp() override { OpenSettings()->clear(); }
};

TEST_F(Registry, MissingValuesGiveTheDefaults)
{
    EXPECT_FALSE(RegValueExists("Nothing"));
    EXPECT_FALSE(ReadRegBool("Nothing"));
    EXPECT_EQ(ReadRegInteger("Nothing", 42), 42);
    QString text = "unchanged";
    // A missing name leaves the variable untouched, so its earlier value acts as the default.
    ReadRegString("Nothing", text);
    EXPECT_EQ(text, "unchanged");
}

TEST_F(Registry, WrittenValuesReadBack)
{
    WriteRegString("ExecPath", "C:\\Program Files\\Velmora");
    WriteRegBool("ViewHardWare", true);
    WriteRegInteger("BaudRate", -7);
    QString text;
    ReadRegString("ExecPath", text);
    EXPECT_EQ(text, "C:\\Program Files\\Velmora");
    EXPECT_TRUE(ReadRegBool("ViewHardWare"));
    EXPECT_EQ(ReadRegInteger("BaudRate", 0), -7);
    EXPECT_TRUE(RegValueExists("BaudRate"));
}

TEST_F(Registry, ANonNumberStoredUnderAnIntegerNameGivesTheDefault)
{
    WriteRegString("Port", "COM1");
    // "COM1" does not parse as a number, so the default 3 is returned.
    EXPECT_EQ(ReadRegInteger("Port", 3), 3);
}
