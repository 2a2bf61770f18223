/*
 * A pass-through proxy over the library tree model that adds icons, tooltips, drag flags and drag
 * data. It caches one QIcon per icon file path. It remembers which nodes the view has expanded, so
 * upper nodes show their expanded icon. Device icons are deferred: until a level-1 node is first
 * expanded, its devices show the shared Device.ico. A model reset or a new source clears all three
 * sets, since the stored indexes no longer apply.
 */
#include "library/ui/LibraryIconModel.h"

#include "library/LibraryFolder.h"
#include "library/LibraryTreeModel.h"
#include "library/ui/LibraryDrag.h"

#include <QMimeData>

namespace corvix {

LibraryIconModel::LibraryIconModel(const QString& libraryPath, QObject* parent)
    : QIdentityProxyModel(parent), libraryPath_(libraryPath)
{
    connect(this, &QAbstractItemModel::modelReset, this, &LibraryIconModel::forget);
    connect(this, &QAbstractProxyModel::sourceModelChanged, this, &LibraryIconModel::forget);
}

void LibraryIconModel::forget()
{
    icons_.clear();
    expanded_.clear();
    iconsLoaded_.clear();
}

// An empty path gives an empty icon and is not cached; the first request for a path builds the
// QIcon, later ones reuse it.
QIcon LibraryIconModel::icon(const QString& file) const
{
    if (file.isEmpty()) {
        return {};
    }
    auto found = icons_.find(file);
    if (found == icons_.end()) {
        found = icons_.insert(file, QIcon(file));
    }
    return *found;
}

void LibraryIconModel::SetExpanded(const QModelIndex& index, bool expanded)
{
    if (expanded) {
        expanded_.insert(index);
        // Device icons are loaded when their profile opens, not for the whole library at once.
        if (index.data(LibraryTreeModel::LevelRole).toInt() == 1 && !iconsLoaded_.contains(index)) {
            iconsLoaded_.insert(index);
            // Repaints the device rows so they switch from Device.ico to their own icon files.
            if (const int rows = rowCount(index); rows > 0) {
                Q_EMIT dataChanged(this->index(0, 0, index), this->index(rows - 1, 0, index),
                                   {Qt::DecorationRole});
            }
        }
    } else {
        expanded_.remove(index);
    }
    // The node itself is always repainted so its expanded or collapsed icon shows.
    Q_EMIT dataChanged(index, index, {Qt::DecorationRole});
}

QVariant LibraryIconModel::data(const QModelIndex& index, int role) const
{
    if (role == Qt::ToolTipRole) {
        return QIdentityProxyModel::data(index, Qt::DisplayRole);  // long names are elided
    }
    if (role != Qt::DecorationRole || !index.isValid()) {
        return QIdentityProxyModel::data(index, role);
    }
    const int level = QIdentityProxyModel::data(index, LibraryTreeModel::LevelRole).toInt();
    // Levels 0 and 1 pick the expanded or the normal icon file by the remembered state.
    if (level < 2) {
        return icon(QIdentityProxyModel::data(index, expanded_.contains(index)
                                                         ? LibraryTreeModel::ExpandedIconFileRole
                                                         : LibraryTreeModel::IconFileRole)
                        .toString());
    }
    // A device whose parent has never been expanded gets the shared icon.
    if (!iconsLoaded_.contains(index.parent())) {
        return icon(FindLibraryFile(libraryPath_, QStringLiteral("ICONS\\Device.ico")));
    }
    return icon(QIdentityProxyModel::data(index, LibraryTreeModel::IconFileRole).toString());
}

Qt::ItemFlags LibraryIconModel::flags(const QModelIndex& index) const
{
    // Editing is removed for every node; only devices (level 2) can be dragged.
    Qt::ItemFlags flags = QIdentityProxyModel::flags(index) & ~Qt::ItemIsEditable;
    if (index.data(LibraryTreeModel::LevelRole).toInt() == 2) {
        flags |= Qt::ItemIsDragEnabled;
    }
    return flags;
}

QStringList LibraryIconModel::mimeTypes() const
{
    return {LibraryDeviceMimeType()};
}

QMimeData* LibraryIconModel::mimeData(const QModelIndexList& indexes) const
{
    // Only a device node is dragged onto a network.
    if (indexes.isEmpty() || indexes.first().data(LibraryTreeModel::LevelRole).toInt() != 2) {
        return nullptr;
    }
    auto* data = new QMimeData;
    // The payload is the first data text of the first index, as UTF-8, for example the stem
    // "eds\90_12_3_1."; other selected indexes are ignored.
    data->setData(
        LibraryDeviceMimeType(),
        indexes.first().data(LibraryTreeModel::NodeDataRole).toStringList().value(0).toUtf8());
    return data;
}

}  // namespace corvix
