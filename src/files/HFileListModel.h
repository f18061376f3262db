#pragma once

#include "files/HFileItem.h"

#include <QAbstractItemModel>

#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

// The rows of a file list as a Qt item model: the rows under an invisible root, each folder
// row's rows under it. Columns "Name" (with the icon), "Size" and, when the list shows
// modification times, "Modified". A listing goes in as one batch, already in the current sort
// order, so that a large folder costs one sort and one insertion.
class HFileListModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit HFileListModel(bool showModified, QObject* parent = nullptr);
    ~HFileListModel() override;

    bool ShowsModified() const { return m_showModified; }
    HFileItem* Root() const { return m_root.get(); }
    HFileItem* ItemOf(const QModelIndex& index) const;
    QModelIndex IndexOf(const HFileItem* item, int column = 0) const;

    // A sort order: the column and the direction.
    struct SortKey {
        int column = HFileItem::kNameColumn;
        Qt::SortOrder order = Qt::AscendingOrder;
        bool operator==(const SortKey&) const = default;
    };

    // Adds the rows under parent (null: the top level), sorted by the current column. Rows
    // that come sorted already by sortedBy are not sorted again when that is the current order.
    void AddItems(HFileItem* parent, std::vector<std::unique_ptr<HFileItem>> items,
                  std::optional<SortKey> sortedBy = std::nullopt);
    void AddItem(HFileItem* parent, std::unique_ptr<HFileItem> item);
    void RemoveItem(HFileItem* item);
    // Removes every row below item (null: every row); returns how many there were, nested rows
    // included.
    int RemoveChildren(HFileItem* item);
    void RemoveAll();
    // The row with this index among all rows, shown or collapsed; null if none (index 0 names
    // no row: the one-folder window gives every row 0).
    HFileItem* FindItem(uint32_t index) const;
    // Every row, nested rows included.
    int TotalCount() const { return m_total; }

    int SortColumn() const { return m_sort.column; }
    Qt::SortOrder SortOrder() const { return m_sort.order; }
    SortKey CurrentSort() const { return m_sort; }
    // Sorts rows as the list shows them: stable, so that rows equal by the column keep the
    // server's order. Any thread.
    static void SortRows(std::vector<std::unique_ptr<HFileItem>>& rows, SortKey key);
    // The row's kind in words ("Folder", "Image"...), which its icon shows.
    static QString KindText(const HFileItem& item);

    // QAbstractItemModel
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    void SortTree(HFileItem* item);
    // Runs a change that moves rows around, keeping the view's selection and current row.
    void RelayOut(const std::function<void()>& change);
    void Forget(const HFileItem* item);
    int CountBelow(const HFileItem* item) const;

    std::unique_ptr<HFileItem> m_root;
    std::unordered_map<uint32_t, HFileItem*> m_byIndex;
    int m_total = 0;
    SortKey m_sort;
    bool m_showModified = false;
};
