#include "trackerui/HServerListModel.h"

int HServerListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int HServerListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumnCount;
}

QString HServerListModel::AddressText(const Row& row)
{
    const QString host = row.address.contains(QLatin1Char(':'))
                             ? QLatin1Char('[') + row.address + QLatin1Char(']')
                             : row.address;
    return host + QLatin1Char(':') + QString::number(row.port);
}

QVariant HServerListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size())) return {};
    const Row& r = m_rows[size_t(index.row())];
    if (role == Qt::TextAlignmentRole && index.column() == kUsers)
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (role == Qt::ToolTipRole && index.column() == kDescription) return r.description;
    if (role != Qt::DisplayRole && role != kSortRole) return {};
    switch (index.column()) {
        case kName:
            return role == kSortRole ? QVariant(r.name.toCaseFolded()) : r.name;
        case kUsers:
            return role == kSortRole ? QVariant(int(r.users)) : QString::number(r.users);
        case kDescription:
            return role == kSortRole ? QVariant(r.description.toCaseFolded()) : r.description;
        case kAddress:
            return AddressText(r);
        case kTracker:
            return r.tracker;
        default:
            return {};
    }
}

QVariant HServerListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
        case kName:
            return tr("Name");
        case kUsers:
            return tr("Users");
        case kDescription:
            return tr("Description");
        case kAddress:
            return tr("Address");
        case kTracker:
            return tr("Tracker");
        default:
            return {};
    }
}

void HServerListModel::Append(std::vector<Row> rows)
{
    if (rows.empty()) return;
    const int first = int(m_rows.size());
    beginInsertRows({}, first, first + int(rows.size()) - 1);
    m_rows.insert(m_rows.end(), std::make_move_iterator(rows.begin()),
                  std::make_move_iterator(rows.end()));
    endInsertRows();
}

void HServerListModel::Clear()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

void HServerFilterModel::SetFilterText(const QString& text)
{
    // Qt 6.4 has no begin/endFilterChange; invalidateFilter re-runs the filter.
    m_text = text.trimmed();
    invalidateFilter();
}

bool HServerFilterModel::filterAcceptsRow(int row, const QModelIndex& parent) const
{
    if (m_text.isEmpty()) return true;
    const auto* model = static_cast<const HServerListModel*>(sourceModel());
    if (parent.isValid() || row >= model->rowCount()) return false;
    const HServerListModel::Row& r = model->At(row);
    return r.name.contains(m_text, Qt::CaseInsensitive) ||
           r.description.contains(m_text, Qt::CaseInsensitive);
}
