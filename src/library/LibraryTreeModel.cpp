/*
 * Presents the library index as a three-level Qt tree of vendors, their profiles and their
 * devices. Build parses each index line into vendor code, profile code, file stem and text. It
 * opens a vendor or profile node only when that code changes from the previous line, then sorts
 * every level with a locale collator. Nodes own their children through unique_ptr, and model
 * indexes carry raw Node pointers, so Clear and Build both run inside a model reset. Device nodes
 * keep the file stem and the profile icon path, which iconFile uses to pick an icon.
 */
#include "library/LibraryTreeModel.h"

#include "base/Windows1252.h"
#include "library/LibraryFolder.h"
#include "library/LibraryIndex.h"
#include "library/LibraryNames.h"

#include <QCollator>

#include <algorithm>
#include <optional>

namespace corvix {

struct LibraryTreeModel::Node {
    QString text;
    int level = -1;
    QStringList data;
    Node* parent = nullptr;
    std::vector<std::unique_ptr<Node>> children;

    Node* add(QString childText, QStringList childData = {})
    {
        auto child = std::make_unique<Node>();
        child->text = std::move(childText);
        // From the root at -1, vendors get level 0, profiles 1 and devices 2; data() and iconFile
        // branch on these values.
        child->level = level + 1;
        child->data = std::move(childData);
        child->parent = this;
        children.push_back(std::move(child));
        return children.back().get();
    }

    // A linear search among the siblings. It needs a parent, which parent() guarantees by never
    // calling it on top-level nodes.
    int row() const
    {
        const auto& siblings = parent->children;
        const auto it = std::find_if(siblings.begin(), siblings.end(),
                                     [this](const auto& sibling) { return sibling.get() == this; });
        return int(it - siblings.begin());
    }
};

const QString LibraryTreeModel::unknownVendorText =
    QStringLiteral("Non ODVA members or not registered on 07-18-2003");

namespace {

// A decimal number written as the file names of the library write it; nothing for anything
// else (empty, letters, too long to be an identity value).
std::optional<int> decimal(const QByteArray& text)
{
    // At most nine digits keep the value inside int range. Example: "90" gives 90, while "-" and
    // "1234567890" give nothing.
    const qsizetype digitsStart = text.startsWith('-') ? 1 : 0;
    if (text.size() == digitsStart || text.size() - digitsStart > 9) {
        return std::nullopt;
    }
    for (qsizetype i = digitsStart; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return std::nullopt;
        }
    }
    return text.toInt();
}

struct IndexEntry {
    int vendor;
    int profile;
    QByteArray stem;  // up to and including the dot before "eds"
    QByteArray text;  // product name and revision
};

std::optional<IndexEntry> parseIndexLine(const QByteArray& line)
{
    // Example: "eds\90_12_3_1.eds Drive Rev: 1.0" gives vendor 90, profile 12, stem
    // "eds\90_12_3_1." and text "Drive Rev: 1.0".
    const qsizetype slash = line.indexOf('\\');
    const qsizetype first = slash < 0 ? -1 : line.indexOf('_', slash + 1);
    const qsizetype second = first < 0 ? -1 : line.indexOf('_', first + 1);
    const qsizetype extension = second < 0 ? -1 : line.indexOf(".eds ", second + 1);
    if (extension < 0) {
        return std::nullopt;
    }
    const auto vendor = decimal(line.mid(slash + 1, first - slash - 1));
    const auto profile = decimal(line.mid(first + 1, second - first - 1));
    if (!vendor || !profile) {
        return std::nullopt;
    }
    return IndexEntry{*vendor, *profile, line.left(extension + 1), line.mid(extension + 5)};
}

// Names are sorted as the user reads them ("Émile SA" before "Zeta Corp"), not by character
// code; names that only differ in letter case keep the order of the index.
template <typename NodeType>
void sortTree(NodeType& node, const QCollator& collator)
{
    // Recurses to every level. The case-insensitive collator makes names differing only in case
    // equal, so the stable sort leaves them in index order.
    std::stable_sort(node.children.begin(), node.children.end(),
                     [&collator](const auto& a, const auto& b) {
                         return collator.compare(a->text, b->text) < 0;
                     });
    for (auto& child : node.children) {
        sortTree(*child, collator);
    }
}

}  // namespace

LibraryTreeModel::LibraryTreeModel(QObject* parent)
    : QAbstractItemModel(parent), root_(std::make_unique<Node>())
{
}

LibraryTreeModel::~LibraryTreeModel() = default;

void LibraryTreeModel::Clear()
{
    beginResetModel();
    root_ = std::make_unique<Node>();
    messages_.clear();
    endResetModel();
}

void LibraryTreeModel::Build(const QString& libraryPath, const QByteArrayList& indexLines,
                             const QByteArrayList& vendorLines, const QByteArrayList& profileLines)
{
    beginResetModel();
    root_ = std::make_unique<Node>();
    messages_.clear();
    libraryPath_ = libraryPath;
    std::optional<int> previousVendor;
    std::optional<int> previousProfile;
    Node* vendorNode = nullptr;
    Node* profileNode = nullptr;
    for (qsizetype i = 0; i < indexLines.size(); ++i) {
        const auto entry = parseIndexLine(indexLines[i]);
        if (!entry) {
            messages_.append(QStringLiteral("Library.inf line %1 skipped, it names no installed "
                                            "EDS file (eds\\vendor_type_code_revision.eds): %2")
                                 .arg(i + 1)
                                 .arg(DecodeWindows1252(indexLines[i])));
            continue;
        }
        const QString profileText = ProfileName(profileLines, entry->profile);
        // Grouping works on consecutive lines: a vendor code that comes back after another vendor
        // starts a second node. A change of vendor always opens a new profile node. On the first
        // line previousVendor is empty, so it always differs.
        if (entry->vendor != previousVendor) {
            vendorNode =
                root_->add(FindVendorName(vendorLines, entry->vendor).value_or(unknownVendorText));
            profileNode = vendorNode->add(profileText);
        } else if (entry->profile != previousProfile) {
            profileNode = vendorNode->add(profileText);
        }
        // data[0] is the stem ending in a dot, so adding "eds" or "ico" names the installed files;
        // data[1] is the profile's icon in the library.
        profileNode->add(DecodeWindows1252(entry->text),
                         {DecodeWindows1252(entry->stem),
                          QStringLiteral("ICONS\\Profile%1.ICO").arg(entry->profile)});
        previousVendor = entry->vendor;
        previousProfile = entry->profile;
    }
    // Without a language (the "C" locale of a bare session) names still sort alphabetically.
    const QLocale locale =
        QLocale().language() == QLocale::C ? QLocale(QLocale::English) : QLocale();
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    sortTree(*root_, collator);
    endResetModel();
}

LibraryTreeModel::Node* LibraryTreeModel::nodeOf(const QModelIndex& index) const
{
    // The invalid index stands for the root, whose children are the vendor nodes.
    return index.isValid() ? static_cast<Node*>(index.internalPointer()) : root_.get();
}

QModelIndex LibraryTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    const Node* node = nodeOf(parent);
    // Only column 0 exists. Rows out of range give an invalid index rather than reading past the
    // children.
    if (column != 0 || row < 0 || size_t(row) >= node->children.size()) {
        return {};
    }
    return createIndex(row, 0, node->children[size_t(row)].get());
}

QModelIndex LibraryTreeModel::parent(const QModelIndex& child) const
{
    const Node* node = nodeOf(child);
    // Top-level nodes report no parent, because the root is never exposed as an index.
    if (!child.isValid() || node->parent == root_.get()) {
        return {};
    }
    return createIndex(node->parent->row(), 0, node->parent);
}

int LibraryTreeModel::rowCount(const QModelIndex& parent) const
{
    return parent.column() > 0 ? 0 : int(nodeOf(parent)->children.size());
}

int LibraryTreeModel::columnCount(const QModelIndex& /*parent*/) const
{
    return 1;
}

QString LibraryTreeModel::iconFile(const Node& node, bool expanded) const
{
    // Vendor and profile nodes choose between open and closed icons; the result is empty when the
    // library lacks the file.
    switch (node.level) {
        case 0:
            return FindLibraryFile(libraryPath_, expanded
                                                     ? QStringLiteral("ICONS\\VendorOpen.ico")
                                                     : QStringLiteral("ICONS\\VendorClosed.ico"));
        case 1:
            return FindLibraryFile(libraryPath_, expanded
                                                     ? QStringLiteral("ICONS\\ProfileOpen.ico")
                                                     : QStringLiteral("ICONS\\ProfileClosed.ico"));
        default: {
            // The device's own icon, else its profile's, else the default one.
            QString file =
                FindLibraryFile(libraryPath_, node.data.value(0) + QStringLiteral("ico"));
            if (file.isEmpty()) {
                file = FindLibraryFile(libraryPath_, node.data.value(1));
            }
            return file.isEmpty()
                       ? FindLibraryFile(libraryPath_, QStringLiteral("ICONS\\Default.ico"))
                       : file;
        }
    }
}

QVariant LibraryTreeModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) {
        return {};
    }
    const Node& node = *nodeOf(index);
    switch (role) {
        case Qt::DisplayRole:
            return node.text;
        case LevelRole:
            return node.level;
        case NodeDataRole:
            return node.data;
        case IconFileRole:
            return iconFile(node, false);
        case ExpandedIconFileRole:
            // Devices have no expanded state, so only levels 0 and 1 answer this role.
            return node.level < 2 ? iconFile(node, true) : QVariant();
        default:
            return {};
    }
}

}  // namespace corvix
