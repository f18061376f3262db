#include "files/HFileListModel.h"

#include <algorithm>

HFileListModel::HFileListModel(bool showModified, QObject* parent)
    : QAbstractItemModel(parent),
      m_root(std::make_unique<HFileItem>(hl::WireName{}, "fldr", "", 0, 0, 0, true)),
      m_showModified(showModified)
{
}

HFileListModel::~HFileListModel() = default;

HFileItem* HFileListModel::ItemOf(const QModelIndex& index) const
{
    return index.isValid() ? static_cast<HFileItem*>(index.internalPointer()) : nullptr;
}

QModelIndex HFileListModel::IndexOf(const HFileItem* item, int column) const
{
    if (!item || item == m_root.get()) return {};
    return createIndex(item->Row(), column, const_cast<HFileItem*>(item));
}

void HFileListModel::SortRows(std::vector<std::unique_ptr<HFileItem>>& rows, SortKey key)
{
    const int column = key.column;
    if (key.order == Qt::AscendingOrder) {
        std::stable_sort(rows.begin(), rows.end(), [column](const auto& a, const auto& b) {
            return HFileItem::CompareItems(*a, *b, column) < 0;
        });
    } else {
        std::stable_sort(rows.begin(), rows.end(), [column](const auto& a, const auto& b) {
            return HFileItem::CompareItems(*a, *b, column) > 0;
        });
    }
}

void HFileListModel::AddItems(HFileItem* parent, std::vector<std::unique_ptr<HFileItem>> items,
                              std::optional<SortKey> sortedBy)
{
    if (items.empty()) return;
    if (!parent) parent = m_root.get();
    for (const auto& item : items) {
        if (item->Index() != 0) m_byIndex[item->Index()] = item.get();
    }
    m_total += int(items.size());
    auto& children = parent->Children();
    if (!children.empty()) {
        // Rows join rows already there: append them, then sort the whole folder again.
        const int first = int(children.size());
        beginInsertRows(IndexOf(parent), first, first + int(items.size()) - 1);
        for (auto& item : items) children.push_back(std::move(item));
        parent->RenumberChildren();
        endInsertRows();
        RelayOut([&] {
            SortRows(children, m_sort);
            parent->RenumberChildren();
        });
        return;
    }
    if (sortedBy != m_sort) SortRows(items, m_sort);
    beginInsertRows(IndexOf(parent), 0, int(items.size()) - 1);
    children = std::move(items);
    parent->RenumberChildren();
    endInsertRows();
}

void HFileListModel::AddItem(HFileItem* parent, std::unique_ptr<HFileItem> item)
{
    std::vector<std::unique_ptr<HFileItem>> one;
    one.push_back(std::move(item));
    AddItems(parent, std::move(one));
}

int HFileListModel::CountBelow(const HFileItem* item) const
{
    int n = 0;
    for (int i = 0; i < item->ChildCount(); ++i) n += 1 + CountBelow(item->ChildAt(i));
    return n;
}

void HFileListModel::Forget(const HFileItem* item)
{
    if (item->Index() != 0) {
        auto found = m_byIndex.find(item->Index());
        if (found != m_byIndex.end() && found->second == item) m_byIndex.erase(found);
    }
    for (int i = 0; i < item->ChildCount(); ++i) Forget(item->ChildAt(i));
}

void HFileListModel::RemoveItem(HFileItem* item)
{
    if (!item || item == m_root.get()) return;
    HFileItem* parent = item->Parent();
    const int row = item->Row();
    beginRemoveRows(IndexOf(parent), row, row);
    m_total -= 1 + CountBelow(item);
    Forget(item);
    parent->Children().erase(parent->Children().begin() + row);
    parent->RenumberChildren();
    endRemoveRows();
}

int HFileListModel::RemoveChildren(HFileItem* item)
{
    if (!item) item = m_root.get();
    if (item->ChildCount() == 0) return 0;
    const int below = CountBelow(item);
    if (item == m_root.get()) {
        RemoveAll();
        return below;
    }
    beginRemoveRows(IndexOf(item), 0, item->ChildCount() - 1);
    for (int i = 0; i < item->ChildCount(); ++i) Forget(item->ChildAt(i));
    item->Children().clear();
    m_total -= below;
    endRemoveRows();
    return below;
}

void HFileListModel::RemoveAll()
{
    beginResetModel();
    m_root->Children().clear();
    m_byIndex.clear();
    m_total = 0;
    endResetModel();
}

HFileItem* HFileListModel::FindItem(uint32_t index) const
{
    if (index == 0) return nullptr;
    auto found = m_byIndex.find(index);
    return found == m_byIndex.end() ? nullptr : found->second;
}

QModelIndex HFileListModel::index(int row, int column, const QModelIndex& parent) const
{
    const HFileItem* p = parent.isValid() ? ItemOf(parent) : m_root.get();
    if (!p || row < 0 || row >= p->ChildCount() || column < 0 || column >= columnCount()) return {};
    return createIndex(row, column, p->ChildAt(row));
}

QModelIndex HFileListModel::parent(const QModelIndex& child) const
{
    const HFileItem* item = ItemOf(child);
    if (!item) return {};
    return IndexOf(item->Parent());
}

int HFileListModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() && parent.column() != 0) return 0;
    const HFileItem* p = parent.isValid() ? ItemOf(parent) : m_root.get();
    return p ? p->ChildCount() : 0;
}

int HFileListModel::columnCount(const QModelIndex&) const
{
    return m_showModified ? 3 : 2;
}

bool HFileListModel::hasChildren(const QModelIndex& parent) const
{
    if (!parent.isValid()) return m_root->ChildCount() > 0;
    if (parent.column() != 0) return false;
    const HFileItem* item = ItemOf(parent);
    // A folder row shows its expander before it has been listed.
    return item && (item->ChildCount() > 0 || item->IsExpandable());
}

QString HFileListModel::KindText(const HFileItem& item)
{
    switch (item.FileKind()) {
        case HFileItem::Kind::Folder:
            return tr("Folder");
        case HFileItem::Kind::Text:
            return tr("Text file");
        case HFileItem::Kind::Partial:
            return tr("Partly downloaded file");
        case HFileItem::Kind::Binary:
            return tr("Program");
        case HFileItem::Kind::Archive:
        case HFileItem::Kind::Sit:
            return tr("Archive");
        case HFileItem::Kind::Movie:
            return tr("Movie");
        case HFileItem::Kind::Image:
            return tr("Image");
        case HFileItem::Kind::Sound:
            return tr("Sound");
        case HFileItem::Kind::DiskImage:
            return tr("Disk image");
        case HFileItem::Kind::Bookmark:
            return tr("Bookmark");
        case HFileItem::Kind::Unknown:
            break;
    }
    return tr("File");
}

QVariant HFileListModel::data(const QModelIndex& index, int role) const
{
    const HFileItem* item = ItemOf(index);
    if (!item) return {};
    switch (role) {
        case Qt::DisplayRole:
            return item->Text(index.column());
        case Qt::DecorationRole:
            if (index.column() == HFileItem::kNameColumn) return item->Bitmap();
            return {};
        case Qt::AccessibleDescriptionRole:
            // The icon says the kind on screen; the size column says the size.
            if (index.column() != HFileItem::kNameColumn) return {};
            return QString(KindText(*item) + QStringLiteral(", ") +
                           item->Text(HFileItem::kSizeColumn));
        case Qt::TextAlignmentRole:
            if (index.column() == HFileItem::kSizeColumn)
                return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
            return {};
        default:
            return {};
    }
}

QVariant HFileListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
        case HFileItem::kNameColumn:
            return tr("Name");
        case HFileItem::kSizeColumn:
            return tr("Size");
        case HFileItem::kModifiedColumn:
            return tr("Modified");
        default:
            return {};
    }
}

Qt::ItemFlags HFileListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) return Qt::ItemIsDropEnabled;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
    if (const HFileItem* item = ItemOf(index); item && item->IsFolder()) f |= Qt::ItemIsDropEnabled;
    if (const HFileItem* item = ItemOf(index); item && !item->IsExpandable())
        f |= Qt::ItemNeverHasChildren;
    return f;
}

void HFileListModel::SortTree(HFileItem* item)
{
    auto& children = item->Children();
    if (children.empty()) return;
    SortRows(children, m_sort);
    item->RenumberChildren();
    for (auto& child : children) SortTree(child.get());
}

void HFileListModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= columnCount()) return;
    m_sort = SortKey{column, order};
    RelayOut([this] { SortTree(m_root.get()); });
}

void HFileListModel::RelayOut(const std::function<void()>& change)
{
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    std::vector<const HFileItem*> held;
    held.reserve(size_t(before.size()));
    for (const QModelIndex& i : before) held.push_back(ItemOf(i));
    change();
    QModelIndexList after;
    after.reserve(before.size());
    for (int i = 0; i < before.size(); ++i)
        after.push_back(IndexOf(held[size_t(i)], before[i].column()));
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
