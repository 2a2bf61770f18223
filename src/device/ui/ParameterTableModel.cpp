/*
 * Serves the parameter grid from the parameters of one group of a device. Show resets the model
 * and fixes the group, the online flag and the row count. Each cell's text, colour, picture and
 * hint is asked of the parameter when it is painted. Edits go through setData, which hands the
 * text to the parameter and, on refusal, keeps the reason per parameter number for the value
 * cell's hint. ParameterChanged repaints every row of one parameter; the form calls it on each
 * transfer request and reply.
 */
#include "device/ui/ParameterTableModel.h"

#include "base/CorvixError.h"
#include "device/DevParameterClass.h"
#include "device/DeviceNetDevice.h"
#include "device/ui/ParameterIcons.h"

#include <QColor>

namespace corvix {

namespace {

const QColor TextColour(0x00, 0x00, 0x80);  // navy
// A value the user changed and that the device does not have yet. The request-state colours
// (navy, purple, gray, red) name no colour for it, so it gets one of its own that none of them
// resembles: dark orange.
const QColor ChangedNotWrittenColour(0xC0, 0x60, 0x00);
const QColor OddRowColour(0xEE, 0xEE, 0xEE);
const QColor EvenRowColour(Qt::white);

}  // namespace

QString ShownHelpText(const TDevParameterClass& parameter)
{
    QString text = parameter.HelpText();
    // CR LF is replaced first so that it becomes one line break rather than two, then any lone CR
    // is replaced. For example, "a\r\nb\rc" becomes "a\nb\nc".
    return text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
}

TParameterTableModel::TParameterTableModel(TDeviceNetDevice* device, QObject* parent)
    : QAbstractTableModel(parent), device_(device)
{
}

void TParameterTableModel::Show(int groupIndex, bool online)
{
    // The row count is taken only here. A change in the device's parameter count shows up only
    // after the next Show.
    beginResetModel();
    groupIndex_ = groupIndex;
    online_ = online;
    rows_ = device_->ParameterCount(groupIndex);
    endResetModel();
}

TDevParameterClass* TParameterTableModel::ParameterAt(int row) const
{
    // A row at or past the count gives null, which data and flags turn into an empty answer.
    return row < rows_ ? device_->ParameterAt(groupIndex_, row) : nullptr;
}

void TParameterTableModel::ParameterChanged(int parameterNumber)
{
    // A parameter may belong to a group more than once; every row of it is repainted.
    for (int row = 0; row < rows_; ++row) {
        if (ParameterAt(row)->Number() == parameterNumber) {
            // The range from the name to the download column covers the whole row.
            Q_EMIT dataChanged(index(row, NameColumn), index(row, DownloadColumn));
        }
    }
}

int TParameterTableModel::rowCount(const QModelIndex& parent) const
{
    // A table has items under the root only.
    return parent.isValid() ? 0 : rows_;
}

int TParameterTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TParameterTableModel::data(const QModelIndex& index, int role) const
{
    TDevParameterClass* parameter = ParameterAt(index.row());
    if (!parameter) {
        return {};
    }
    const int column = index.column();
    switch (role) {
        case Qt::DisplayRole:
            if (column == NameColumn) return parameter->DisplayName();
            if (column == ValueColumn) return parameter->GetDisplayValueWithUnits();
            return {};
        case Qt::EditRole:
            // The value without units is what the delegate puts in the editor and what setData
            // reads back.
            return column == ValueColumn ? QVariant(parameter->GetDisplayValue()) : QVariant();
        case Qt::DecorationRole:
            // The pictures appear only online, and the download picture only for writable
            // parameters, matching the hints.
            if (online_ && column == UploadColumn) return ParameterIcons::Upload();
            if (online_ && column == DownloadColumn && !parameter->IsReadOnly())
                return ParameterIcons::Download();
            return {};
        case Qt::ForegroundRole:
            if (column != ValueColumn) return TextColour;
            // Showing a value that cannot be shown turns it red; the colour must say so in the
            // same paint, and the view asks for the colour before the text.
            parameter->GetDisplayValue();
            // A request under way or an error says more than a pending change.
            if (parameter->GetStateColour() == StateColour::Navy &&
                parameter->ChangedNotWritten()) {
                return ChangedNotWrittenColour;
            }
            return QColor::fromRgb(StateColourRgb(parameter->GetStateColour()));
        case Qt::BackgroundRole:
            // Row 0 is white, row 1 grey, and so on.
            return index.row() % 2 ? OddRowColour : EvenRowColour;
        case Qt::ToolTipRole:
            return hint(*parameter, column);
        default:
            return {};
    }
}

QVariant TParameterTableModel::hint(const TDevParameterClass& parameter, int column) const
{
    switch (column) {
        case NameColumn:
            return ShownHelpText(parameter);
        case ValueColumn: {
            // value() gives an empty string when no refusal is recorded for the number.
            const QString refusal = refusals_.value(parameter.Number());
            // The reason stands above the help text, separated by a blank line.
            return refusal.isEmpty() ? ShownHelpText(parameter)
                                     : refusal + QStringLiteral("\n\n") + ShownHelpText(parameter);
        }
        case UploadColumn:
            return online_ ? QStringLiteral("Single Upload") : QVariant();
        case DownloadColumn:
            return online_ && !parameter.IsReadOnly() ? QStringLiteral("Single download")
                                                      : QVariant();
        default:
            return {};
    }
}

Qt::ItemFlags TParameterTableModel::flags(const QModelIndex& index) const
{
    const TDevParameterClass* parameter = ParameterAt(index.row());
    if (!parameter) {
        return Qt::NoItemFlags;
    }
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Only the value cell of a writable parameter is editable. setData repeats these checks
    // because it can be called without a view.
    if (index.column() == ValueColumn && !parameter->IsReadOnly()) {
        result |= Qt::ItemIsEditable;
    }
    return result;
}

bool TParameterTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    TDevParameterClass* parameter = ParameterAt(index.row());
    if (role != Qt::EditRole || index.column() != ValueColumn || !parameter ||
        parameter->IsReadOnly()) {
        return false;
    }
    const QString text = value.toString();
    try {
        // A text can fail in two ways. If the parameter does not take it, the reason is the
        // allowed text; if the check or the setting throws, the reason is the error's message.
        // Both record the reason and return false.
        if (!parameter->TakesUserText(text)) {
            refuse(*parameter, parameter->AllowedText());
            return false;
        }
        parameter->SetFromUserText(text);
    } catch (const CorvixError& error) {
        refuse(*parameter, error.message());
        return false;
    }
    // Once a text is taken, the recorded reason is dropped so that the hint is the help text alone
    // again.
    refusals_.remove(parameter->Number());
    ParameterChanged(parameter->Number());
    Q_EMIT userTextTaken();
    return true;
}

void TParameterTableModel::refuse(const TDevParameterClass& parameter, const QString& reason)
{
    // A later refusal replaces the earlier reason for the same parameter number.
    refusals_.insert(parameter.Number(), reason);
    ParameterChanged(parameter.Number());
    Q_EMIT userTextRefused(parameter.DisplayName(), reason);
}

}  // namespace corvix
