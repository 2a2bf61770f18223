/*
 * Tests of LibraryTreeModel: Build turns index lines plus vendor and profile name lists into a
 * tree of vendor, profile and device nodes. The tests also cover the messages for skipped lines,
 * tolerance of damaged name lists, name order under different locales, and the icon files that
 * FillLibraryTree and Build attach. Dump flattens a model into indented lines, so a whole tree can
 * be checked with one comparison.
 */
#include "LibraryTestSupport.h"
#include "base/Windows1252.h"
#include "library/LibraryTreeModel.h"
#include "support/LocaleGuard.h"

#include <QFileInfo>

namespace corvix::test {

namespace {

// The tree as indented lines: "vendor", "  profile", "    device | data texts".
QStringList Dump(const LibraryTreeModel& model, const QModelIndex& parent = {}, int depth = 0)
{
    // Each node's line is followed at once by its children's lines, two more spaces deep, giving a
    // depth-first listing. A node's data texts are added after " | ".
    QStringList lines;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex node = model.index(row, 0, parent);
        QString line = QString(depth * 2, u' ') + node.data().toString();
        const QStringList data = node.data(LibraryTreeModel::NodeDataRole).toStringList();
        if (!data.isEmpty()) {
            line += " | " + data.join(" | ");
        }
        lines << line << Dump(model, node, depth + 1);
    }
    return lines;
}

// The vendor lines hold names in the first half and codes in the second, in the same order:
// "Vendor Ten" is 10 and "Vendor One\t" is 1, whose trailing tab is not shown. Profile names are
// looked up by code as an index, so 7 is "Discrete I/O", and a code beyond the list, such as 100,
// is shown as "Vendor Specific (100)".
const QByteArrayList vendors = {"Vendor Ten", "Vendor One\t", "10", "1"};
const QByteArrayList profiles = {"Generic",  "Reserved", "Reserved", "Reserved",
                                 "Reserved", "Reserved", "Reserved", "Discrete I/O"};

TEST(LibraryTree, GroupsConsecutiveLinesByVendorAndProfile)
{
    LibraryTreeModel model;
    // Vendor 1's lines are interrupted by vendors 10 and 77, and then vendor 1's "Late" line
    // follows.
    model.Build("/lib/",
                {"eds\\1_7_2_1.eds Block B Rev: 1.1", "eds\\1_7_3_1.eds block a Rev: 1.2",
                 "eds\\1_100_4_1.eds Odd Rev: 2.0", "eds\\10_0_1_1.eds Ten Rev: 1.0",
                 "eds\\77_7_1_3.eds Stranger Rev: 3.1", "eds\\1_7_9_1.eds Late Rev: 1.0"},
                vendors, profiles);
    // Vendor 77 has no name, so it gets the unknown text. Devices sort by name without regard to
    // case ("block a" before "Block B"). A device's data is its key (path with a trailing dot and
    // no extension) and its profile icon.
    EXPECT_EQ(Dump(model), (QStringList{
                               LibraryTreeModel::unknownVendorText,
                               "  Discrete I/O",
                               "    Stranger Rev: 3.1 | eds\\77_7_1_3. | ICONS\\Profile7.ICO",
                               "Vendor One",
                               "  Discrete I/O",
                               "    block a Rev: 1.2 | eds\\1_7_3_1. | ICONS\\Profile7.ICO",
                               "    Block B Rev: 1.1 | eds\\1_7_2_1. | ICONS\\Profile7.ICO",
                               "  Vendor Specific (100)",
                               "    Odd Rev: 2.0 | eds\\1_100_4_1. | ICONS\\Profile100.ICO",
                               // Not next to its vendor's other lines: a group of its own.
                               "Vendor One",
                               "  Discrete I/O",
                               "    Late Rev: 1.0 | eds\\1_7_9_1. | ICONS\\Profile7.ICO",
                               "Vendor Ten",
                               "  Generic",
                               "    Ten Rev: 1.0 | eds\\10_0_1_1. | ICONS\\Profile0.ICO",
                           }));
    EXPECT_TRUE(model.Messages().isEmpty());
    // Row 1 is the first "Vendor One"; LevelRole is 0 for a vendor and 2 for a device.
    const QModelIndex vendor = model.index(1, 0);
    EXPECT_EQ(vendor.data(LibraryTreeModel::LevelRole).toInt(), 0);
    EXPECT_EQ(model.index(0, 0, model.index(0, 0, vendor)).data(LibraryTreeModel::LevelRole), 2);
    EXPECT_EQ(model.parent(model.index(0, 0, vendor)), vendor);
}

TEST(LibraryTree, HandWrittenIndexLinesAreSkippedWithAMessage)
{
    LibraryTreeModel model;
    // The skipped lines are a path with a blank, a non-numeric type, an empty line, a path with no
    // text, a line with no path and a code too large. That makes six messages, and only "Kept"
    // stays.
    model.Build("/lib/",
                {"eds\\my device.eds Copied Rev: 1.0", "eds\\1_x_2_1.eds Letters Rev: 1.0", "",
                 "eds\\1_7_2_1.eds", "nothing at all", "eds\\1_7_2_1.eds Kept Rev: 1.0",
                 "eds\\99999999999_7_2_1.eds Huge Rev: 1.0"},
                vendors, profiles);
    EXPECT_EQ(Dump(model),
              (QStringList{"Vendor One", "  Discrete I/O",
                           "    Kept Rev: 1.0 | eds\\1_7_2_1. | ICONS\\Profile7.ICO"}));
    ASSERT_EQ(model.Messages().size(), 6);
    // A message gives the line's 1-based number first and the whole line last.
    EXPECT_TRUE(model.Messages().first().startsWith("Library.inf line 1 skipped"));
    EXPECT_TRUE(model.Messages().first().endsWith("eds\\my device.eds Copied Rev: 1.0"));
}

TEST(LibraryTree, DamagedNameListsNeverStopTheTree)
{
    // Name lists are split into halves, so {"Vendor One", "1", "stray"} pairs one name with code 1
    // and ignores the stray line. In {"1", "Hand Made", "5", "1"}, code 1 pairs with "Hand Made".
    // Empty names still match and show as empty text, and "1 " does not equal code 1.
    const struct {
        const char* name;
        QByteArrayList vendorLines, profileLines;
        QString vendor, profile;
    } cases[] = {
        {"empty", {}, {}, LibraryTreeModel::unknownVendorText, "Vendor Specific (7)"},
        {"truncated vendors",
         {"Vendor Ten", "Vendor One", "10"},
         profiles,
         LibraryTreeModel::unknownVendorText,
         "Discrete I/O"},
        {"odd line count keeps the halves",
         {"Vendor One", "1", "stray"},
         {"a", "b"},
         "Vendor One",
         "Vendor Specific (7)"},
        {"a name that looks like a code",
         {"1", "Hand Made", "5", "1"},
         profiles,
         "Hand Made",
         "Discrete I/O"},
        {"empty name lines", {"", "", "1", "7"}, profiles, "", "Discrete I/O"},
        {"code with blank is no match",
         {"Vendor One", "1 "},
         profiles,
         LibraryTreeModel::unknownVendorText,
         "Discrete I/O"},
    };
    for (const auto& c : cases) {
        LibraryTreeModel model;
        // The one device is vendor 1 and profile 7, so each case only changes which names the tree
        // shows.
        model.Build("/lib/", {"eds\\1_7_2_1.eds D Rev: 1.0"}, c.vendorLines, c.profileLines);
        EXPECT_EQ(Dump(model),
                  (QStringList{c.vendor, "  " + c.profile,
                               "    D Rev: 1.0 | eds\\1_7_2_1. | ICONS\\Profile7.ICO"}))
            << c.name;
    }
}

// Device names of one profile, in tree order, for names listed in index order.
QStringList SortedNames(const QStringList& names)
{
    // Name i gets product code i + 1, so the index order is the list order. Names are written as
    // Windows-1252 bytes, as in an index file.
    QByteArrayList lines;
    for (qsizetype i = 0; i < names.size(); ++i) {
        lines << "eds\\1_7_" + QByteArray::number(i + 1) + "_1.eds " + EncodeWindows1252(names[i]);
    }
    LibraryTreeModel model;
    model.Build("/lib/", lines, vendors, profiles);
    // The first profile under the first vendor holds all the devices, because they share vendor 1
    // and profile 7.
    const QModelIndex profile = model.index(0, 0, model.index(0, 0));
    QStringList sorted;
    for (int row = 0; row < model.rowCount(profile); ++row) {
        sorted << model.index(row, 0, profile).data().toString();
    }
    return sorted;
}

TEST(LibraryTree, NamesAreInTheAlphabeticalOrderOfTheUsersLocale)
{
    // The last case needs a stable order: names equal but for case keep their index order.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const struct {
        const char* name;
        QLocale locale;
        QStringList names, sorted;
    } cases[] = {
        {"accents beside their letter",
         english,
         {"Zeta Corp", "\u00C9mile SA", "Eagle"},
         {"Eagle", "\u00C9mile SA", "Zeta Corp"}},
        {"letter case ignored", english, {"beta", "Alpha", "Gamma"}, {"Alpha", "beta", "Gamma"}},
        {"umlaut as its vowel in German",
         QLocale(QLocale::German, QLocale::Germany),
         {"Zeta", "\u00D6ko", "Oslo"},
         {"\u00D6ko", "Oslo", "Zeta"}},
        {"umlaut after Z in Swedish",
         QLocale(QLocale::Swedish, QLocale::Sweden),
         {"\u00D6ko", "Zeta", "Oslo"},
         {"Oslo", "Zeta", "\u00D6ko"}},
        {"no language set sorts alphabetically too",
         QLocale::c(),
         {"Zeta Corp", "\u00C9mile SA", "beta"},
         {"beta", "\u00C9mile SA", "Zeta Corp"}},
        {"names equal but for case keep the index order",
         english,
         {"acme drive", "Zeta", "ACME Drive", "Acme drive"},
         {"acme drive", "ACME Drive", "Acme drive", "Zeta"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The guard lives for one iteration, so each case sorts under its own locale.
        LocaleGuard guard(c.locale);
        EXPECT_EQ(SortedNames(c.names), c.sorted);
    }
}

using FillTest = LibraryTest;

TEST_F(FillTest, AMissingIndexIsRebuiltAndMissingNameListsAreCreatedEmpty)
{
    // Minor 4 gives "Rev: 1.4". No index exists yet, so filling rebuilds it. The name lists are
    // created empty, which leaves vendor 1 unknown and profile 7 vendor specific.
    ASSERT_TRUE(library->InstallEdsFile(source("d.eds", MiniEds("1", "7", "2", "1", "4", "Dev"))));
    LibraryTreeModel model;
    library->FillLibraryTree(model);
    EXPECT_EQ(Dump(model),
              (QStringList{LibraryTreeModel::unknownVendorText, "  Vendor Specific (7)",
                           "    Dev Rev: 1.4 | eds\\1_7_2_1. | ICONS\\Profile7.ICO"}));
    EXPECT_TRUE(QFileInfo::exists(libraryFile("Library.inf")));
    EXPECT_EQ(read(libraryFile("Vendown.inf")), "");
    EXPECT_EQ(read(libraryFile("Profiles.inf")), "");
}

TEST_F(FillTest, DeviceIconIsItsOwnThenItsProfilesThenTheDefault)
{
    // The icon files are empty; only their existence is tested. Profile 7's icon is in lower case
    // on disk.
    QDir(libraryFile("")).mkpath("ICONS");
    QDir(libraryFile("")).mkpath("eds");
    for (const char* name : {"ICONS/profile7.ico", "ICONS/Default.ico", "eds/1_7_2_1.ico"}) {
        QFile file(libraryFile(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    LibraryTreeModel model;
    // 1_7_2_1 has its own icon, 1_7_3_1 falls back to profile7.ico, and profile 9 has no file, so
    // it gets Default.ico. The vendor node has no icon file at all.
    model.Build(library->LibraryPath(),
                {"eds\\1_7_2_1.eds A Rev: 1.0", "eds\\1_7_3_1.eds B Rev: 1.0",
                 "eds\\1_9_3_1.eds C Rev: 1.0"},
                {}, {});
    const QModelIndex vendor = model.index(0, 0);
    const auto icon = [&](int profile, int row) {
        return model.index(row, 0, model.index(profile, 0, vendor))
            .data(LibraryTreeModel::IconFileRole)
            .toString();
    };
    EXPECT_EQ(icon(0, 0), libraryFile("eds/1_7_2_1.ico"));
    EXPECT_EQ(icon(0, 1), libraryFile("ICONS/profile7.ico"));
    EXPECT_EQ(icon(1, 0), libraryFile("ICONS/Default.ico"));
    EXPECT_EQ(vendor.data(LibraryTreeModel::IconFileRole).toString(), "");
}

}  // namespace

}  // namespace corvix::test
